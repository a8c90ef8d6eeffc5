// The viewer's listing of a set-up file, its print form, and the decoding of 8-bit text.
#include "files/file_text_decoding.h"
#include "files/setup_file_listing.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "setup_file_test_support.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

// The file object, prompter and listing last for the whole test, so each Load reads into the same
// listing and adds to the same prompt record. Tests call prompter.Clear() between loads to compare
// only the newest messages.
class SetUpFileListingTest : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the temporary folder, selects that file and returns
    // the listing reader's verdict. path keeps the full name so that expected messages can quote
    // it.
    SetUpFileResult Load(const std::string& bytes, const std::string& name = "tank1.orv") {
        path = dir.File(name);
        test::WriteBytes(path, bytes);
        file.SetFileName(path);
        return ReadSetUpFileListing(file, kNoOwner, listing);
    }

    test::TempDir dir;
    test::ScriptedPrompter prompter;
    CSetUpFile file{prompter};
    SetUpFileListing listing;
    std::string path;
};

TEST_F(SetUpFileListingTest, ListingOfAnOrvFile) {
    ASSERT_EQ(Load(test::OrvFile().Build()), SetUpFileResult::Ok);
    EXPECT_TRUE(prompter.Prompts().empty());
    // After a successful listing the reader has closed the file again, but its name stays
    // selected.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsFileSelected());
    // The listing keeps only the base name, without the folder part of path.
    EXPECT_EQ(listing.fileName, "tank1.orv");
    EXPECT_EQ(listing.userText, "Tank 1\r\nLine 2\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    // The set-up lines are the file's value lines with the register and raw value fields dropped.
    // A value with no unit keeps the space that would come before the unit, as in "Decimals:\t2 ".
    EXPECT_EQ(ListingText(listing), "INSTRUMENT INFORMATION\r\n"
                                    "Instrument type:\tORV 3 \r\n"
                                    "Program number:\t3 \r\n"
                                    "Program version:\t12 \r\n"
                                    "Serial number:\t123-4567 \r\n"
                                    "First normal set-up reg:\t41000 \r\n"
                                    "Number of normal set-up:\t3 \r\n"
                                    "First special set-up reg:\t41200 \r\n"
                                    "Number of special set-up:\t0 \r\n"
                                    "Set-up version:\t7 \r\n"
                                    "Set-up data version:\t2 \r\n"
                                    "\r\n"
                                    "SET-UP DATA\r\n"
                                    "Decimals:\t2 \r\n"
                                    "Capacity:\t1500.00 kg\r\n"
                                    "Filter time:\t0.50 s\r\n");
}

// Text parameters follow the numeric ones after one empty line.
TEST_F(SetUpFileListingTest, TextParametersAfterTheNumericOnes) {
    // In string lines the value is the text itself with no space after it, and an empty text
    // leaves only the label and tab.
    ASSERT_EQ(Load(test::MivFile().Build(), "batch.miv"), SetUpFileResult::Ok);
    EXPECT_EQ(listing.setUpText, "Language:\tEnglish \r\n"
                                 "Batch size:\t25.0 kg\r\n"
                                 "\r\n"
                                 "Product name:\tMIXER A\r\n"
                                 "Print header:\t\r\n");
}

TEST_F(SetUpFileListingTest, FailuresShowTheirMessageAndLeaveNothing) {
    auto invalid = test::OrvFile();
    // Without FILE_OK, validation refuses the file before anything is listed, with one prompt:
    // string 10630, a line break and the path in parentheses.
    invalid.Remove("FILE_OK");
    EXPECT_EQ(Load(invalid.Build()), SetUpFileResult::NotValid);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadString(10630) + "\n(" + path + ")"});

    // A text parameter section that runs into the end of the file.
    auto unclosed = test::MivFile();
    unclosed.Remove("FILE_OK");
    // FILE_OK goes back in at the front so the file validates and the failure comes only from
    // reading the unclosed STR_SET_UP section. That failure is reported as string 10624, ": " and
    // the path.
    unclosed.sections.insert(unclosed.sections.begin(), {"[FILE_OK]", {"x"}, true});
    unclosed.Find("STR_SET_UP")->closed = false;
    prompter.Clear();
    EXPECT_EQ(Load(unclosed.Build()), SetUpFileResult::EndOfFile);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadString(10624) + ": " + path});

    // A bad line in the text parameters.
    auto badString = test::MivFile();
    // A whole line starting with "[" that is not "[End]" inside the text parameters is a data
    // error, shown by exactly one prompt.
    badString.Lines("STR_SET_UP")[0] = "[44600]";
    prompter.Clear();
    EXPECT_EQ(Load(badString.Build()), SetUpFileResult::DataError);
    EXPECT_EQ(prompter.Texts().size(), 1U);

    prompter.Clear();
    // An empty file is refused as not valid, while a missing one fails to open.
    EXPECT_EQ(Load(""), SetUpFileResult::NotValid);
    file.SetFileName(dir.File("missing.orv"));
    EXPECT_EQ(ReadSetUpFileListing(file, kNoOwner, listing), SetUpFileResult::OpenFailed);

    // After these failures the file is closed, its name is cleared and the listing is emptied, so
    // nothing from the earlier loads is kept.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.IsFileSelected());
    EXPECT_EQ(file.GetFileName(), "");
    // Even an empty listing prints both headings with the empty line between them.
    EXPECT_EQ(ListingText(listing), "INSTRUMENT INFORMATION\r\n\r\nSET-UP DATA\r\n");
    EXPECT_TRUE(listing.userText.empty());
    EXPECT_TRUE(listing.fileName.empty());
}

// PrintForm replaces the first tab of each line by spaces up to column 35, counting characters
// rather than UTF-8 bytes: "Capacity:" is 9 characters, so 26 spaces; "Größe:" is 6, so 29. A
// label of 35 or more characters loses its tab with nothing added. Later tabs stay, and a lone CR
// or LF each starts a new line.
TEST(SetUpFilePrintForm, LabelsPaddedToThirtyFiveCharacters) {
    const std::u32string label40(40, U'L');
    struct Case {
        std::u32string in, out;
    } cases[] = {
        {U"Capacity:\t1500.00 kg\r\n", U"Capacity:                          1500.00 kg\r\n"},
        {label40 + U"\t7 \r\n", label40 + U"7 \r\n"},
        {std::u32string(35, U'x') + U"\t1\r\n", std::u32string(35, U'x') + U"1\r\n"},
        {U"\tx\r\n", std::u32string(35, U' ') + U"x\r\n"},
        {U"no tab\r\n\r\n", U"no tab\r\n\r\n"},
        {U"Name:\tA\tB\r\n", U"Name:" + std::u32string(30, U' ') + U"A\tB\r\n"},
        {U"a\tb\rc\td\ne\tf", U"a" + std::u32string(34, U' ') + U"b\rc" + std::u32string(34, U' ') +
                                  U"d\ne" + std::u32string(34, U' ') + U"f"},
        {U"Gr\u00f6\u00dfe:\t1\r\n", U"Gr\u00f6\u00dfe:" + std::u32string(29, U' ') + U"1\r\n"},
    };
    // EncodeUtf8 is used only so that a failing case can be printed.
    for (const auto& c : cases)
        EXPECT_EQ(PrintForm(c.in), c.out) << EncodeUtf8(c.in);
}

// In PrintedListing each heading gets a dashed underline of its own length, and each section ends
// with two extra line feeds. The user text goes under OPTIONAL INFORMATION without padding, so
// "\tend" keeps its tab, and its byte \xe4 comes out as U+00E4.
TEST_F(SetUpFileListingTest, PrintedListingAndConsoleText) {
    auto text = test::OrvFile();
    // One line per section keeps the expected texts short.
    text.Lines("INSTR_ID").resize(1);
    text.Lines("SET_UP").resize(1);
    text.Lines("USER_INFO") = {"Tank \xe4", "", "", "", "", "", "", "\tend"};
    ASSERT_EQ(Load(text.Build()), SetUpFileResult::Ok);
    // "Instrument type:" is 16 characters, so 19 spaces pad it to 35.
    const std::u32string pad = std::u32string(35 - 16, U' ');
    EXPECT_EQ(PrintedListing(listing), U"INSTRUMENT INFORMATION\n----------------------\n"
                                       U"Instrument type:" +
                                           pad +
                                           U"ORV 3 \r\n\n\n"
                                           U"OPTIONAL INFORMATION\n--------------------\n"
                                           U"Tank \u00e4\r\n\r\n\r\n\r\n\r\n\r\n\r\n\tend\r\n\n\n"
                                           U"SET-UP DATA\n-----------\n"
                                           U"Decimals:" +
                                           std::u32string(26, U' ') + U"2 \r\n");

    std::string console;
    // The console form is the printed listing in UTF-8 with each CRLF turned into one LF, so the
    // byte \xe4 becomes the two bytes \xc3\xa4.
    ASSERT_EQ(ListSetUpFile(path, prompter, console), SetUpFileResult::Ok);
    EXPECT_EQ(console, "INSTRUMENT INFORMATION\n----------------------\n"
                       "Instrument type:" +
                           std::string(19, ' ') +
                           "ORV 3 \n\n\n"
                           "OPTIONAL INFORMATION\n--------------------\n"
                           "Tank \xc3\xa4\n\n\n\n\n\n\n\tend\n\n\n"
                           "SET-UP DATA\n-----------\n"
                           "Decimals:" +
                           std::string(26, ' ') + "2 \n");

    // A failing call empties the console string that the previous call filled.
    EXPECT_EQ(ListSetUpFile(dir.File("missing.orv"), prompter, console),
              SetUpFileResult::OpenFailed);
    EXPECT_EQ(console, "");
}

// A set-up file is read in the instruments' code page, Windows-1252, byte by byte: UTF-8 in a
// file edited elsewhere shows as the code page's characters, which is what an instrument would
// show of those bytes too. Characters from the code page's table.
TEST(SetUpFileText, EveryByteDecodedInTheCodePage) {
    // DecodeFileText gives exactly one character per byte: \x81 and \x9d come out as U+0081 and
    // U+009D. The three bytes of a UTF-8 sequence become three characters, and line ends pass
    // through unchanged.
    struct Case {
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {"plain ASCII\r\n", U"plain ASCII\r\n"},
        {"Gr\xf6\xdf"
         "e \x80 \xb4",
         U"Gr\u00f6\u00dfe \u20ac \u00b4"},
        {"\xe4\xf6\r\n\xc3\xa4\n\x81\x9d\r", U"\u00e4\u00f6\r\n\u00c3\u00a4\n\u0081\u009d\r"},
        {"\xe2\x82\xac", U"\u00e2\u201a\u00ac"},
        {"", U""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFileText(c.bytes), c.text) << c.bytes;
    // The program's own texts (the string table's) are UTF-8.
    EXPECT_EQ(DecodeUtf8("Gr\xc3\xb6\xc3\x9f"
                         "e \xe2\x82\xac \xf0\x9f\x98\x80"),
              U"Gr\u00f6\u00dfe \u20ac \U0001F600");
    // A sequence cut off by the end of the text gives one U+FFFD per leftover byte, here two.
    EXPECT_EQ(DecodeUtf8("cut \xe2\x82"), U"cut \uFFFD\uFFFD");
    EXPECT_EQ(EncodeUtf8(U"\u00e4\u20ac\U0001F600"), "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80");
}

} // namespace
} // namespace pondix
