/*
 * Tests the tester's number-entry parsers, its display formats and field layouts, and its Modbus
 * exchanges with a slave, checked byte for byte against a scripted line. The entry tests feed
 * texts to ParseSigned16, ParseSigned32 and ParseWholeNumber. Each refusal must show exactly one
 * error prompt, with the expected string, caption and owner. The exchange tests build a
 * CCommTester over the fixture's comm and script each expected request together with its reply.
 * They then call Send, Get or WriteCoil and compare the result code, the shown texts, the prompts
 * and the bytes written.
 */
#include "instrument/field_entry.h"
#include "resources/string_table.h"
#include "tester/comm_tester.h"

#include "comm/modbus_crc.h"
#include "comm_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace pondix {
namespace {

using test::Bytes;
using test::HexBytes;

// The frame is grown by two bytes first, so the CRC is written inside the vector. The original
// length is passed, so the CRC covers only the message bytes.
Bytes WithCrc(Bytes frame) {
    frame.resize(frame.size() + 2);
    AppendModbusCrc(frame.data(), frame.size() - 2);
    return frame;
}

// Builds a function-3 read reply: slave, 3, a byte count of two per register, then each register
// high byte first. For example, RegisterReply(1, {0xFFFE}) gives 01 03 02 FF FE, followed by the
// CRC.
Bytes RegisterReply(int slave, std::initializer_list<std::uint16_t> registers) {
    Bytes reply{static_cast<std::uint8_t>(slave), 3,
                static_cast<std::uint8_t>(2 * registers.size())};
    for (const auto r : registers) {
        reply.push_back(static_cast<std::uint8_t>(r >> 8));
        reply.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    return WithCrc(reply);
}

// A write is answered with the first six bytes of its request.
Bytes WriteEcho(const Bytes& request) {
    // The first six bytes are the slave, the function and the four bytes of register address and
    // value or count, so they form a full function 5, 6 or 16 acknowledgement.
    return WithCrc(Bytes(request.begin(), request.begin() + 6));
}

// The message field is only checked for refused cases, so accepted cases carry 0 there.
struct EntryCase {
    const char* text;
    std::optional<long> value; // nullopt: refused
    int message;               // string id of the refusal
};

class TesterEntryTest : public ::testing::Test {
protected:
    test::ScriptedPrompter prompter;
    OwnerHandle owner = test::TestOwner(7);

    // The caller must clear the prompter before parsing, because this asserts that the refused
    // text produced exactly one prompt. That prompt must be the case's string loaded by id, with
    // an error icon, the app caption and this fixture's owner.
    void ExpectRefusal(const EntryCase& c) {
        ASSERT_EQ(prompter.Prompts().size(), 1U) << c.text;
        const Prompt& p = prompter.Prompts()[0];
        EXPECT_EQ(p.text, LoadString(c.message)) << c.text;
        EXPECT_EQ(p.icon, PromptIcon::Error);
        EXPECT_EQ(p.caption, PromptCaption::AppTitle);
        EXPECT_EQ(p.owner, owner);
    }
};

// Leading blanks and a plus sign are accepted, but any trailing character, even a blank, gives
// 4000. A value that is only too big gives 4001. A huge number with trailing junk still gives
// 4000, so format is judged before range.
TEST_F(TesterEntryTest, Signed16AcceptsItsRangeAndRefusesTrailingTextThenRange) {
    const EntryCase cases[] = {
        {"-32768", -32768, 0},
        {"32767", 32767, 0},
        {" 12", 12, 0},
        {"+5", 5, 0},
        // An empty field is no number: it is refused, never sent as 0.
        {"", {}, 4000},
        {"  ", {}, 4000},
        {"40000", {}, 4001},
        {"-32769", {}, 4001},
        {"12a", {}, 4000},
        {"12 ", {}, 4000},
        {"1 2", {}, 4000},
        {"0x10", {}, 4000},
        {"99999999999999999999", {}, 4001},
        {"99999999999999999999z", {}, 4000},
    };
    // Clearing per case keeps one case's prompt from being counted against the next.
    for (const EntryCase& c : cases) {
        prompter.Clear();
        const auto parsed = ParseSigned16(c.text, prompter, owner);
        if (c.value) {
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(*parsed, *c.value) << c.text;
            EXPECT_TRUE(prompter.Prompts().empty()) << c.text;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            ExpectRefusal(c);
        }
    }
}

// long holds 64 bits here: the 32-bit range must be checked on its own.
TEST_F(TesterEntryTest, Signed32RefusesWhatOnlyA64BitLongCanHold) {
    // "9223372036854775808" overflows even a 64-bit long, yet it gets the range message 4001
    // rather than the format one. "1.5" is refused as format.
    const EntryCase cases[] = {
        {"2147483647", 2147483647L, 0}, {"-2147483648", -2147483648L, 0},  {"2147483648", {}, 4001},
        {"-2147483649", {}, 4001},      {"9223372036854775808", {}, 4001}, {"1.5", {}, 4000},
    };
    for (const EntryCase& c : cases) {
        prompter.Clear();
        const auto parsed = ParseSigned32(c.text, prompter, owner);
        if (c.value) {
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(*parsed, *c.value) << c.text;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.text;
            ExpectRefusal(c);
        }
    }
}

// All sixteen bits are printed, from bit 15 down, in groups of four separated by one space. Zero
// therefore gives four groups of 0000.
TEST(TesterFormats, BitsAreGroupedByFourMostSignificantFirst) {
    EXPECT_EQ(BitsText(0xFFFE), "1111 1111 1111 1110");
    EXPECT_EQ(BitsText(0x8001), "1000 0000 0000 0001");
    EXPECT_EQ(BitsText(0x0000), "0000 0000 0000 0000");
}

// Each label array holds three string ids, with 0 marking an unused slot. The field-count tables
// are indexed by data type from 0 to kTesterDataTypeCount - 1, so they need one entry per type.
TEST(TesterFormats, LayoutsShowTheFieldsOfEachType) {
    EXPECT_EQ(TesterLayoutOf(kTesterOneRegister).getLabels,
              (std::array<int, 3>{30000, 30003, 30004}));
    EXPECT_EQ(TesterLayoutOf(kTesterScaledInteger).sendLabels,
              (std::array<int, 3>{30005, 30006, 0}));
    EXPECT_EQ(TesterLayoutOf(kTesterModiconFloat).sendLabels, (std::array<int, 3>{30008, 0, 0}));
    const int sendFields[] = {1, 3, 2, 1, 1};
    const int getFields[] = {3, 3, 2, 1, 1};
    for (int type = 0; type < kTesterDataTypeCount; ++type) {
        EXPECT_EQ(TesterLayoutOf(type).sendFields, sendFields[type]) << type;
        EXPECT_EQ(TesterLayoutOf(type).getFields, getFields[type]) << type;
    }
}

// Surrounding blanks are accepted, as " 247 " shows. Signs, decimals, letters, empty text and
// values outside the inclusive bounds are refused. TakeWholeNumber adds one prompt that names both
// bounds.
TEST(FieldEntry, WholeNumbersInRange) {
    EXPECT_EQ(ParseWholeNumber("1", 1, 247), 1);
    EXPECT_EQ(ParseWholeNumber(" 247 ", 1, 247), 247);
    for (const char* refused : {"0", "248", "", " ", "12a", "1.0", "-1", "99999999999999999999"})
        EXPECT_FALSE(ParseWholeNumber(refused, 1, 247).has_value()) << refused;
    test::ScriptedPrompter prompter;
    EXPECT_FALSE(TakeWholeNumber("248", 1, 247, prompter, kNoOwner).has_value());
    ASSERT_EQ(prompter.Texts(), std::vector<std::string>{"Enter an integer between 1 and 247."});
    EXPECT_EQ(prompter.Prompts()[0].caption, PromptCaption::AppTitle);
}

// The exchanges, byte for byte on the wire: 2 retries, interactive, the dialog as owner.
class CommTesterTest : public test::CommFixture {
protected:
    // The port is opened before every exchange test. The tester is bound to the fixture's comm
    // when it is constructed.
    void SetUp() override { Open(); }
    CCommTester tester{comm};
    OwnerHandle owner = test::TestOwner(9);
};

// Address 5 and a send start of 41000 give register offset 999, written as 03 E7. One register
// goes out with function 6; the other types use function 16 with a register count and a byte
// count. The scaled integer sends a 32-bit value as high word then low word, for example 100000 as
// 00 01 86 A0. The float goes big-endian as 3F C0 00 00, and the Modicon float has its two words
// swapped.
TEST_F(CommTesterTest, SendsEachFormatWithItsFrame) {
    struct SendCase {
        int type;
        std::array<const char*, 3> values;
        const char* frame; // without CRC
    };
    const SendCase cases[] = {
        {kTesterOneRegister, {"-2", "", ""}, "05 06 03 E7 FF FE"},
        {kTesterThreeRegisters, {"1", "-1", "300"}, "05 10 03 E7 00 03 06 00 01 FF FF 01 2C"},
        {kTesterScaledInteger, {"-1", "2", ""}, "05 10 03 E7 00 03 06 FF FF FF FF 00 02"},
        {kTesterScaledInteger, {"100000", "-3", ""}, "05 10 03 E7 00 03 06 00 01 86 A0 FF FD"},
        {kTesterFloat, {"1.5", "", ""}, "05 10 03 E7 00 02 04 3F C0 00 00"},
        {kTesterModiconFloat, {"1.5", "", ""}, "05 10 03 E7 00 02 04 00 00 3F C0"},
    };
    tester.address = 5;
    tester.sendStart = 41000;
    for (const SendCase& c : cases) {
        tester.SetDataType(c.type);
        tester.sendValues = {c.values[0], c.values[1], c.values[2]};
        const Bytes request = HexBytes(c.frame, true);
        line.Expect(request, WriteEcho(request));
        // Send returns a result once the entries were accepted. It returns nullopt only when an
        // entry was refused.
        EXPECT_EQ(tester.Send(owner), std::optional<ModbusResult>(kModbusOk)) << c.frame;
        EXPECT_TRUE(line.ScriptDone()) << c.frame;
    }
    EXPECT_TRUE(prompter.Prompts().empty());
    // The float entry is shown back as the number that was sent.
    EXPECT_EQ(tester.sendValues[0], "1.500000");
    // Six sends, one wait cursor each.
    EXPECT_EQ(prompter.WaitCursorsShown(), 6);
}

// Parsing stops at the first refused field: "x" is refused with 4000, and "70000" never raises a
// second prompt. A refused float entry keeps its typed text instead of being rewritten, and
// neither attempt puts any byte on the line.
TEST_F(CommTesterTest, RefusedEntrySendsNothing) {
    tester.SetDataType(kTesterThreeRegisters);
    tester.sendValues = {"1", "x", "70000"};
    EXPECT_EQ(tester.Send(owner), std::nullopt);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadString(4000)}); // stops at the first
    tester.SetDataType(kTesterFloat);
    tester.sendValues[0] = "1e9";
    EXPECT_EQ(tester.Send(owner), std::nullopt);
    EXPECT_EQ(tester.sendValues[0], "1e9");
    EXPECT_TRUE(line.Written().empty());
}

// With the tester's starting values, reads go to slave 1 from offset 0, with a register count that
// depends on the type. The scaled integer's FFFF FF85 is the 32-bit value -123, followed by the
// word 2. 3FC0 0000 is 1.5, and the Modicon 0000 BFC0 swaps to BFC00000, which is -1.5. Fields the
// type does not use show "0".
TEST_F(CommTesterTest, GetsEachFormat) {
    struct GetCase {
        int type;
        const char* frame;
        Bytes reply;
        std::array<const char*, 3> shown;
    };
    const GetCase cases[] = {
        {kTesterOneRegister,
         "01 03 00 00 00 01",
         RegisterReply(1, {0xFFFE}),
         {"-2", "FFFE", "1111 1111 1111 1110"}},
        {kTesterThreeRegisters,
         "01 03 00 00 00 03",
         RegisterReply(1, {0x7FFF, 0x8000, 0x0001}),
         {"32767", "-32768", "1"}},
        {kTesterScaledInteger,
         "01 03 00 00 00 03",
         RegisterReply(1, {0xFFFF, 0xFF85, 0x0002}),
         {"-123", "2", "0"}},
        {kTesterFloat,
         "01 03 00 00 00 02",
         RegisterReply(1, {0x3FC0, 0x0000}),
         {"1.500000", "0", "0"}},
        {kTesterModiconFloat,
         "01 03 00 00 00 02",
         RegisterReply(1, {0x0000, 0xBFC0}),
         {"-1.500000", "0", "0"}},
    };
    for (const GetCase& c : cases) {
        tester.SetDataType(c.type);
        line.Expect(HexBytes(c.frame, true), c.reply);
        EXPECT_EQ(tester.Get(owner), kModbusOk) << c.frame;
        EXPECT_EQ(tester.getValues,
                  (std::array<std::string, 3>{c.shown[0], c.shown[1], c.shown[2]}))
            << c.frame;
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

// Three silent attempts are scripted: the first try plus two retries. The Retry/Cancel question is
// answered Cancel, so Get returns kNoResponse. Only the scaled integer's two fields become dashes,
// and the third keeps its old "3".
TEST_F(CommTesterTest, SilentSlaveIsAskedAboutThenShowsPlaceholdersInTheTypesFields) {
    tester.SetDataType(kTesterScaledInteger);
    tester.getValues = {"1", "2", "3"};
    const Bytes request = HexBytes("01 03 00 00 00 03", true);
    for (int attempt = 0; attempt < 3; ++attempt) // 2 retries
        line.Expect(request, {});
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    EXPECT_EQ(tester.Get(owner), kNoResponse);
    EXPECT_TRUE(line.ScriptDone());
    EXPECT_EQ(tester.getValues, (std::array<std::string, 3>{"----------", "----------", "3"}));
    // The Retry/Cancel question was the only box: no second report of the same failure.
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompter.Prompts()[0].owner, owner);
}

TEST_F(CommTesterTest, ExceptionReplyIsShownWithItsText) {
    tester.SetDataType(kTesterFloat);
    // 83 is function 3 with its exception bit set, and 02 is the exception code mapped to
    // kExceptionIllegalDataAddress.
    line.Expect(HexBytes("01 03 00 00 00 02", true), WithCrc(HexBytes("01 83 02")));
    EXPECT_EQ(tester.Get(owner), kExceptionIllegalDataAddress);
    EXPECT_EQ(tester.getValues[0], "----------");
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{CSerialComm::ResultText(kExceptionIllegalDataAddress)});
}

// Coil 16 is sent as address 00 0F, so coils are numbered from one. FF 00 switches a coil on and
// 00 00 switches it off, and each reply echoes its request. Coil 0 and starts of 39999 fall below
// their ranges, so each call prompts and returns kIllegalTransmitData without any traffic.
TEST_F(CommTesterTest, CoilsAndIllegalArgumentsWithoutTraffic) {
    tester.address = 3;
    tester.coil = 16;
    const Bytes on = HexBytes("03 05 00 0F FF 00", true);
    const Bytes off = HexBytes("03 05 00 0F 00 00", true);
    line.Expect(on, on);
    line.Expect(off, off);
    EXPECT_EQ(tester.WriteCoil(true, owner), kModbusOk);
    EXPECT_EQ(tester.WriteCoil(false, owner), kModbusOk);
    EXPECT_TRUE(prompter.Prompts().empty());
    // This count is saved so the final check proves that the illegal calls wrote no bytes.
    const std::size_t written = line.Written().size();

    // The illegal-argument prompt is two string-table entries joined by a newline.
    const std::string illegal = LoadString(10030) + "\n" + LoadString(10007);
    tester.coil = 0;
    EXPECT_EQ(tester.WriteCoil(true, owner), kIllegalTransmitData);
    tester.sendStart = 39999;
    EXPECT_EQ(tester.Send(owner), std::optional<ModbusResult>(kIllegalTransmitData));
    tester.getStart = 39999;
    EXPECT_EQ(tester.Get(owner), kIllegalTransmitData);
    EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{illegal, illegal, illegal}));
    EXPECT_EQ(line.Written().size(), written);
}

} // namespace
} // namespace pondix
