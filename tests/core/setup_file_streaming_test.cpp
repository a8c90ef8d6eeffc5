// Reading large set-up files through a buffer with the sections found in one pass: the lines, the
// verdicts and the console listing are those of reading line by line from the start, also where
// lines cross the buffer's edges and sections lie far into the file.
#include "files/file_text_decoding.h"
#include "files/setup_file.h"
#include "files/setup_file_listing.h"
#include "scripted_prompter.h"
#include "setup_file_test_support.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

using R = SetUpFileResult;

// The console listing as it was made before it was streamed: the whole listing read, printed
// and every line end turned into one LF.
std::string ConsoleOfListing(const std::string& path, Prompter& prompter) {
    CSetUpFile file(prompter);
    file.SetFileName(path);
    SetUpFileListing listing;
    if (ReadSetUpFileListing(file, kNoOwner, listing) != R::Ok)
        return "refused";
    return EncodeUtf8(WithLineFeeds(PrintedListing(listing)));
}

// Lines of every length from 0 to 398 bytes, so that many cross the edge of a 64 KiB buffer.
std::vector<std::string> ManyLines(int count, char fill) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(i) +
                        std::string(static_cast<std::size_t>(i * 37 % 390), fill));
    return lines;
}

TEST(SetUpFileStreaming, SectionsFarIntoTheFileReadWhole) {
    test::TempDir dir;
    test::ScriptedPrompter prompter;
    auto text = test::OrvFile();
    text.Lines("USER_INFO") = ManyLines(3000, 'u');
    text.Lines("SET_UP").push_back("tail\tline");
    const std::string path = dir.File("big.orv");
    test::WriteBytes(path, text.Build());

    CSetUpFile file(prompter);
    file.SetFileName(path);
    ASSERT_EQ(file.OpenForRead(kNoOwner, true), R::Ok);
    EXPECT_EQ(file.Validate(true, kNoOwner), R::Ok);
    std::string user;
    ASSERT_EQ(file.ReadSection(kSectionUserInfo, kNoOwner, 0, user), R::Ok);
    std::string expected;
    for (const auto& line : text.Lines("USER_INFO"))
        expected += line + "\r\n";
    EXPECT_EQ(user, expected);
    std::string setUp;
    ASSERT_EQ(file.ReadSection(kSectionSetUp, kNoOwner, 2, setUp), R::Ok);
    EXPECT_NE(setUp.find("Filter time:\t0.50 s\r\nline\r\n"), std::string::npos)
        << "two fields dropped";
    // Back to the start again, and a line read after the sections were found.
    ASSERT_EQ(file.FindSection(kSectionFileId, kNoOwner), R::Ok);
    std::string line;
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "2009-03-02  14:05:09\r\n");
    file.Close();
    EXPECT_TRUE(prompter.Prompts().empty());
}

// The streamed console listing is the listing made whole, byte for byte, for files with lone
// carriage returns, 8-bit text, text parameters, long labels and a section of thousands of lines;
// a file refused anywhere writes nothing and shows what the whole reading shows.
TEST(SetUpFileStreaming, ConsoleListingIsTheWholeListing) {
    struct Case {
        const char* what;
        void (*change)(test::SetUpFileText&);
    };
    const Case cases[] = {
        {"ORV file", [](test::SetUpFileText&) {}},
        {"MIV file with text parameters", [](test::SetUpFileText& f) { f = test::MivFile(); }},
        {"lone carriage returns and 8-bit text",
         [](test::SetUpFileText& f) {
             f.Lines("USER_INFO")[0] = "Tank\r1 \xe4\r";
             f.Lines("SET_UP")[0] = "41000\t2\tDecimals:\t2\r";
             f.Lines("SET_UP").push_back("41006\t1\t" + std::string(40, 'L') + "\tOn");
             f.Lines("SET_UP").push_back("no tab at all");
         }},
        {"empty sections",
         [](test::SetUpFileText& f) {
             f.Lines("USER_INFO").clear();
             f.Lines("SET_UP").clear();
         }},
        {"thousands of lines",
         [](test::SetUpFileText& f) { f.Lines("SET_UP") = ManyLines(2000, 's'); }},
        {"text parameters not closed",
         [](test::SetUpFileText& f) {
             f = test::MivFile();
             f.Find("STR_SET_UP")->closed = false;
         }},
        {"a line too long far into the file",
         [](test::SetUpFileText& f) {
             f.Lines("SET_UP") = ManyLines(2000, 's');
             f.Lines("SET_UP")[1500] = std::string(450, 'x');
         }},
        {"not a set-up file", [](test::SetUpFileText& f) { f.Remove("FILE_OK"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        auto text = test::OrvFile();
        c.change(text);
        const std::string path = dir.File("case.orv");
        test::WriteBytes(path, text.Build());

        test::ScriptedPrompter wholePrompter;
        const std::string whole = ConsoleOfListing(path, wholePrompter);
        test::ScriptedPrompter streamPrompter;
        std::string streamed;
        const R result = ListSetUpFile(path, streamPrompter, streamed);
        EXPECT_EQ(result == R::Ok ? streamed : "refused", whole);
        if (result != R::Ok) {
            EXPECT_EQ(streamed, "");
        }
        EXPECT_EQ(streamPrompter.Texts(), wholePrompter.Texts());
    }
}

} // namespace
} // namespace pondix
