#include "instrument/code_page_codec.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pondix {
namespace {

TEST(ScaledValue, SignedIntegerOverPowerOfTen) {
    const auto v = ScaledValue(0xFFFF, 0xFF85, 2);
    EXPECT_TRUE(v.valid);
    EXPECT_DOUBLE_EQ(v.value, -1.23);
    EXPECT_DOUBLE_EQ(ScaledValue(0x0001, 0xE240, 2).value, 1234.56);
    EXPECT_DOUBLE_EQ(ScaledValue(0x7FFF, 0xFFFF, 0).value, 2147483647.0);
    EXPECT_DOUBLE_EQ(ScaledValue(0x0000, 0x0001, 6).value, 0.000001);
}

TEST(ScaledValue, DecimalsAboveSixAreIllegal) {
    for (const int d : {7, 100, 0xFFFF}) {
        const auto v = ScaledValue(0xFFFF, 0xFF85, static_cast<std::uint16_t>(d));
        EXPECT_FALSE(v.valid) << d;
        EXPECT_EQ(v.value, 0.0) << d;
    }
}

TEST(SerialNumber, SixDigitsAtLeastWithDashBeforeLastFour) {
    EXPECT_EQ(SerialNumberText(0, 0), "00-0000");
    EXPECT_EQ(SerialNumberText(18, 54919), "123-4567");
    EXPECT_EQ(SerialNumberText(0, 12345), "01-2345");
    EXPECT_EQ(SerialNumberText(0xFFFF, 0xFFFF), "429496-7295"); // unsigned, never negative
    EXPECT_EQ(SerialNumberTextFromFloat(1234567.0F), "123-4567");
    EXPECT_EQ(SerialNumberTextFromFloat(12344.6F), "01-2345"); // rounded to a whole number
}

TEST(FormatSignificant, DigitsInAll) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {12.345678F, "12.3457"},  {99.99999F, "100.000"},  {-1.5F, "-1.50000"},
        {0.001234F, "0.00123"},   {1234567.0F, "1234567"}, {123456.0F, "123456"},
        {-99.99999F, "-100.000"}, {0.0F, "0.00000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSignificant(c.value, 6), c.text) << c.value;
}

TEST(FormatSignificant, NeverEndsInPoint) {
    for (float v = -2000.0F; v < 2000.0F; v += 0.37F) {
        for (int digits : {1, 2, 3, 4, 6}) {
            const auto text = FormatSignificant(v, digits);
            ASSERT_FALSE(text.empty());
            EXPECT_NE(text.back(), '.') << v << " " << digits;
        }
    }
    EXPECT_EQ(FormatSignificant(99.96F, 3), "100");
}

class ParseEnteredValueTest : public ::testing::Test {
protected:
    test::ScriptedPrompter prompter;
};

TEST_F(ParseEnteredValueTest, AcceptsNumbersWithinLimits) {
    const struct {
        const char* text;
        float value;
    } cases[] = {{"12.5", 12.5F},
                 {"99999999", 99999999.0F},
                 {"  7", 7.0F},
                 {"-3e2", -300.0F},
                 {"-99999999.9", -99999999.9F},
                 {".5", 0.5F},
                 {"5.", 5.0F},
                 {"+1E+2", 100.0F},
                 {"0e-60", 0.0F},
                 {"1.2e-30", 1.2e-30F}};
    for (const auto& c : cases) {
        const auto r = ParseEnteredValue(c.text, prompter, kNoOwner);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(ParseEnteredValueTest, RefusesWithTheSystemsMessage) {
    const struct {
        const char* text;
        int message;
    } cases[] = {
        {"12,5", 4000},
        {"12a", 4000},
        {"7 ", 4000},
        {"1e9", 4001},
        {"-100000000", 4001},
        {"1e400", 4001},
        // Typed values are decimal notation only: nothing empty, no hexadecimal, no words.
        {"", 4000},
        {"  ", 4000},
        {"-", 4000},
        {".", 4000},
        {"1e", 4000},
        {"0x10", 4000},
        {"1 2", 4000},
        {"nan", 4000},
        {"inf", 4000},
        {"-INFINITY", 4000},
        {"NAN(0x1)", 4000},
        // A value other than zero that a float cannot hold would be written as 0.
        {"1e-50", 4001},
        {"-1e-40", 4001},
    };
    for (const auto& c : cases) {
        prompter.Clear();
        const auto r = ParseEnteredValue(c.text, prompter, kNoOwner);
        EXPECT_FALSE(r.ok) << c.text;
        ASSERT_EQ(prompter.Prompts().size(), 1U) << c.text;
        const Prompt& p = prompter.Prompts()[0];
        EXPECT_EQ(p.text, LoadString(c.message)) << c.text;
        EXPECT_EQ(p.icon, PromptIcon::Error);
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        EXPECT_EQ(p.caption, PromptCaption::PlatformDefault);
    }
}

TEST(TextRegisters, UnpackStopsAtZeroByte) {
    const std::uint16_t zeroEnded[] = {0x4142, 0x4300, 0x4445};
    EXPECT_EQ(UnpackText(zeroEnded, 3), "ABC");
    const std::uint16_t blankPadded[] = {0x4142, 0x4320, 0x2020};
    EXPECT_EQ(UnpackText(blankPadded, 3), "ABC   ");
    const std::uint16_t leadingZero[] = {0x0041};
    EXPECT_EQ(UnpackText(leadingZero, 1), "");
}

TEST(TextRegisters, PackPadsWithBlanksAndCuts) {
    EXPECT_EQ(PackText("AB", 3), (std::vector<std::uint16_t>{0x4142, 0x2020, 0x2020}));
    EXPECT_EQ(PackText("ABC", 2), (std::vector<std::uint16_t>{0x4142, 0x4320}));
    EXPECT_EQ(PackText("ABCDEFG", 2), (std::vector<std::uint16_t>{0x4142, 0x4344}));
    // UTF-8 in, one byte of the code page out: the cut counts bytes of the code page.
    EXPECT_EQ(PackText("\xC3\x84\xE2\x82\xAC"
                       "ABC",
                       2),
              (std::vector<std::uint16_t>{0xC480, 0x4142}));
}

// The instruments' code page, Windows-1252, both ways. Expected bytes and characters from the
// code page's table (0x80 euro sign, 0x8A S with caron, 0x9F Y with diaeresis, 0xA0-0xFF as
// Latin-1); its five bytes without a character read as the C1 controls of the same number.
TEST(TextRegisters, CodePageBothWays) {
    struct Case {
        const char* bytes;
        const char* text; // UTF-8
    } const cases[] = {
        {"Tank 1", "Tank 1"},
        {"W\xE4ge", "W\xC3\xA4ge"},
        {"\x80", "\xE2\x82\xAC"},
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},
        {"\xA0\xB4\xFF", "\xC2\xA0\xC2\xB4\xC3\xBF"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\x01\x7F", "\x01\x7F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromCodePage(c.bytes), c.text) << c.bytes;
        const CodePageBytes back = ToCodePage(c.text);
        EXPECT_EQ(back.bytes, c.bytes) << c.bytes;
        EXPECT_TRUE(back.Ok()) << c.bytes;
    }
    // Every byte but zero comes back as it was read.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(ToCodePage(FromCodePage(all)).bytes, all);

    // What the code page cannot hold: the first such character is named, each becomes "?".
    struct Refused {
        const char* text;
        const char* bytes;
        const char* refused;
    } const refusals[] = {
        {"\xE6\x97\xA5 and \xE2\x84\xA2", "? and \x99", "\xE6\x97\xA5"},
        {"a\xF0\x9F\x98\x80", "a?", "\xF0\x9F\x98\x80"},
        {"\xC4\x80", "?", "\xC4\x80"},           // A with macron, beyond Latin-1
        {"x\xC3", "x?", "\xEF\xBF\xBD"},         // a cut sequence
        {"\xC2\x80", "?", "\xC2\x80"},           // U+0080 has no byte: 0x80 is the euro
        {"\xED\xA0\x80", "???", "\xEF\xBF\xBD"}, // a surrogate is malformed
    };
    for (const Refused& r : refusals) {
        const CodePageBytes out = ToCodePage(r.text);
        EXPECT_EQ(out.bytes, r.bytes) << r.text;
        EXPECT_EQ(out.refused, r.refused) << r.text;
        EXPECT_FALSE(out.Ok()) << r.text;
    }
    const std::uint16_t wage[] = {0x57E4, 0x6765, 0x2020};
    EXPECT_EQ(UnpackText(wage, 3), "W\xC3\xA4ge  ");
    EXPECT_EQ(PackText("W\xC3\xA4ge", 3), (std::vector<std::uint16_t>{0x57E4, 0x6765, 0x2020}));
}

TEST(RegisterEncodings, FloatWordOrdersAndInt32) {
    std::uint16_t a = 0, b = 0;
    FloatToRegisters(1.0F, a, b, false);
    EXPECT_EQ(a, 0x3F80);
    EXPECT_EQ(b, 0x0000);
    FloatToRegisters(1.5F, a, b, true);
    EXPECT_EQ(a, 0x0000);
    EXPECT_EQ(b, 0x3FC0);
    EXPECT_EQ(FloatFromRegisters(0x3FC0, 0x0000, false), 1.5F);
    EXPECT_EQ(FloatFromRegisters(0x0000, 0x3FC0, true), 1.5F);
    Int32ToRegisters(-1, a, b);
    EXPECT_EQ(a, 0xFFFF);
    EXPECT_EQ(b, 0xFFFF);
    EXPECT_EQ(Int32FromRegisters(0x8000, 0x0000), INT32_MIN);
}

} // namespace
} // namespace pondix
