// The set-up file class against real files in a temporary folder.
#include "files/setup_file.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "setup_file_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>

namespace pondix {
namespace {

using test::ReadBytes;
using test::ValueLine;
using test::WriteBytes;
using R = SetUpFileResult;

// One file object and one prompter serve the whole test. Each Open writes new bytes to path and
// reopens the same object, so tests Close it before the next Open and clear the prompter to
// compare only their own messages.
class SetUpFileTest : public ::testing::Test {
protected:
    // A file object on the given bytes, opened for reading.
    CSetUpFile& Open(const std::string& bytes, const std::string& name = "tank.orv") {
        path = dir.File(name);
        WriteBytes(path, bytes);
        file.SetFileName(path);
        // The check is EXPECT rather than ASSERT because a fatal assertion cannot be used in a
        // function returning a reference. A failed open still returns the object.
        EXPECT_EQ(file.OpenForRead(kNoOwner, true), R::Ok);
        return file;
    }
    // These messages are built the way the class shows them. A read error is string 10624, ": "
    // and the path. A refused file is string 10630, a line break and the path in parentheses.
    std::string DataError() const { return LoadString(10624) + ": " + path; }
    std::string NotValid() const { return LoadString(10630) + "\n(" + path + ")"; }

    test::TempDir dir;
    test::ScriptedPrompter prompter;
    CSetUpFile file{prompter};
    std::string path;
};

TEST(SetUpFileFormat, LinesHeadersAndTimeStamp) {
    // A value line is the register, the value with six decimals, the label, then the shown text,
    // one space and the unit, all separated by tabs. An empty unit leaves the trailing space.
    EXPECT_EQ(CSetUpFile::FormatValueLine(40382, 46.0F, "Number of normal set-up:", "46", ""),
              "40382\t46.000000\tNumber of normal set-up:\t46 ");
    EXPECT_EQ(CSetUpFile::FormatValueLine(41002, -1500.25F, "Capacity:", "-1500.25", "kg"),
              "41002\t-1500.250000\tCapacity:\t-1500.25 kg");
    // A string line repeats the text after the label, so the text is both the second and the
    // fourth field.
    EXPECT_EQ(CSetUpFile::FormatStringLine(44600, "MIXER A", "Product name:"),
              "44600\tMIXER A\tProduct name:\tMIXER A");

    const char* names[] = {"[End]",    "[FILE_ID]",    "[USER_INFO]", "[INSTR_ID]",
                           "[SET_UP]", "[STR_SET_UP]", "[FILE_OK]"};
    // The section constants run from kSectionEnd to kSectionFileOk without gaps, so they can index
    // names directly.
    for (int s = kSectionEnd; s <= kSectionFileOk; ++s)
        EXPECT_EQ(CSetUpFile::SectionHeader(static_cast<SetUpFileSection>(s)), names[s]);

    std::tm when{};
    when.tm_year = 2009 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 2;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    // A tm_isdst of -1 lets mktime work out daylight saving, so the local time put in comes back
    // out unchanged. The stamp has two spaces between date and time.
    when.tm_isdst = -1;
    EXPECT_EQ(SetUpFileTimeStamp(std::mktime(&when)), "2009-03-02  14:05:09");
}

TEST(SetUpFileFormat, ExtensionsAndFiltersByType) {
    struct Row {
        int type, extension, filter;
    } rows[] = {{1, 10600, 10610},  {11, 10600, 10610}, {2, 10602, 10612}, {3, 10601, 10611},
                {10, 10603, 10613}, {0, 0, 0},          {5, 0, 0}};
    // Types 1 and 11 share their ids, and types outside the table, here 0 and 5, give 0 for both
    // the extension and the filter.
    for (const auto& r : rows) {
        EXPECT_EQ(SetUpFileExtensionId(r.type), r.extension) << r.type;
        EXPECT_EQ(SetUpFileFilterId(r.type), r.filter) << r.type;
    }
}

// The writing sequence of a backup gives exactly these bytes, and the readers accept them.
TEST_F(SetUpFileTest, WrittenFileHasCrLfLinesAndValidates) {
    // Each section is written as its header, its lines and an "[End]" header.
    path = dir.File("new.orv");
    file.SetFileName(path);
    ASSERT_EQ(file.CreateForWrite(kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionFileId, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteLine("2009-03-02  14:05:09", kNoOwner, true), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionEnd, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionInstrId, kNoOwner), R::Ok);
    for (const auto& line : test::IdentLines("2001.000000", "ORV 3", false))
        EXPECT_EQ(file.WriteLine(line, kNoOwner, true), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionEnd, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionUserInfo, kNoOwner), R::Ok);
    // false writes the text as given, because the user text carries its own CRLFs, eight lines in
    // all.
    EXPECT_EQ(file.WriteLine("a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", kNoOwner, false), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionEnd, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionSetUp, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteLine(CSetUpFile::FormatValueLine(41000, 12.5F, "Capacity:", "12.5", "kg"),
                             kNoOwner, true),
              R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionEnd, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionFileOk, kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteLine("2009-03-02  14:05:12", kNoOwner, true), R::Ok);
    EXPECT_EQ(file.WriteSectionHeader(kSectionEnd, kNoOwner), R::Ok);
    EXPECT_TRUE(file.Close());

    const std::string bytes = ReadBytes(path);
    // The first 40 bytes are exactly the FILE_ID section: header, stamp and "[End]", each ended by
    // CRLF.
    EXPECT_EQ(bytes.substr(0, 40), "[FILE_ID]\r\n2009-03-02  14:05:09\r\n[End]\r\n");
    EXPECT_NE(bytes.find("[SET_UP]\r\n41000\t12.500000\tCapacity:\t12.5 kg\r\n[End]\r\n"),
              std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "\r\n[End]\r\n");

    // Once Close has released the file, the same object can open the file it wrote.
    ASSERT_EQ(file.OpenForRead(kNoOwner, true), R::Ok);
    EXPECT_EQ(file.Validate(true, kNoOwner), R::Ok);
    unsigned reg = 0;
    float value = 0;
    ASSERT_EQ(file.FindSection(kSectionSetUp, kNoOwner), R::Ok);
    // ReadValueLine takes the register and the value from the first two fields, and "12.500000"
    // gives back exactly 12.5.
    EXPECT_EQ(file.ReadValueLine(kNoOwner, reg, value), R::Ok);
    EXPECT_EQ(reg, 41000U);
    EXPECT_EQ(value, 12.5F);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(prompter.Prompts().empty());
}

// CreateForWrite on an existing file keeps the old bytes in name + ".bak" before starting an empty
// file. A file that did not exist gets no copy, and each replacement overwrites the previous copy.
TEST_F(SetUpFileTest, SafetyCopyOnlyWhenAFileIsReplaced) {
    path = dir.File("tank1.orv");
    const std::string bak = path + ".bak";
    file.SetFileName(path);

    ASSERT_EQ(file.CreateForWrite(kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteLine("first", kNoOwner, true), R::Ok);
    file.Close();
    EXPECT_FALSE(std::filesystem::exists(bak)) << "a new file makes no safety copy";

    ASSERT_EQ(file.CreateForWrite(kNoOwner), R::Ok);
    EXPECT_EQ(file.WriteLine("second", kNoOwner, true), R::Ok);
    file.Close();
    EXPECT_EQ(ReadBytes(bak), "first\r\n");
    EXPECT_EQ(ReadBytes(path), "second\r\n");

    // Creating and closing without writing leaves an empty file, while the copy holds what was
    // there before.
    ASSERT_EQ(file.CreateForWrite(kNoOwner), R::Ok);
    file.Close();
    EXPECT_EQ(ReadBytes(bak), "second\r\n") << "an older copy is replaced";
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_TRUE(prompter.Prompts().empty());
}

// When the old file cannot be saved to its copy, it is not emptied either.
TEST_F(SetUpFileTest, FileKeptWhenSafetyCopyFails) {
    // A folder with the copy's name makes saving the copy fail with EISDIR. CreateForWrite then
    // gives OpenFailed with one error prompt showing the system text, and the old file keeps its
    // bytes.
    path = dir.File("tank1.orv");
    WriteBytes(path, "precious");
    std::filesystem::create_directory(path + ".bak");
    file.SetFileName(path);
    EXPECT_EQ(file.CreateForWrite(kNoOwner), R::OpenFailed);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(path), "precious");
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.Prompts()[0].text, std::strerror(EISDIR));
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // Only the original file and the folder that blocked the copy remain.
    EXPECT_EQ(entries, 2);
}

// Every call that needs a file name shows the same fixed message, with the error icon, an Ok
// button and the platform caption. This holds whichever boolean is passed to OpenForRead.
TEST_F(SetUpFileTest, NoFileSelected) {
    EXPECT_FALSE(file.IsFileSelected());
    EXPECT_EQ(file.CreateForWrite(kNoOwner), R::NoFileSelected);
    EXPECT_EQ(file.OpenForRead(kNoOwner, true), R::NoFileSelected);
    file.SetFileName(dir.File("x.orv"));
    EXPECT_TRUE(file.IsFileSelected());
    EXPECT_EQ(file.GetFileName(), dir.File("x.orv"));
    file.ClearFileName();
    EXPECT_FALSE(file.IsFileSelected());
    EXPECT_EQ(file.GetFileName(), "");
    EXPECT_EQ(file.OpenForRead(kNoOwner, false), R::NoFileSelected);
    ASSERT_EQ(prompter.Prompts().size(), 3U);
    for (const auto& p : prompter.Prompts()) {
        EXPECT_EQ(p.text, "No file selected !");
        EXPECT_EQ(p.icon, PromptIcon::Error);
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        EXPECT_EQ(p.caption, PromptCaption::PlatformDefault);
    }
}

TEST_F(SetUpFileTest, OperatingSystemFailuresShowTheSystemText) {
    file.SetFileName(dir.File("missing.orv"));
    // Operating system failures are shown as strerror of the error number, ENOENT here for both
    // the missing file and the missing folder.
    EXPECT_EQ(file.OpenForRead(kNoOwner, true), R::OpenFailed);
    file.SetFileName(dir.File("no-such-folder/x.orv"));
    EXPECT_EQ(file.CreateForWrite(kNoOwner), R::OpenFailed);
    EXPECT_EQ(prompter.Texts(),
              (std::vector<std::string>{std::strerror(ENOENT), std::strerror(ENOENT)}));

    // A file opened for reading only cannot be written.
    Open("x\r\n");
    prompter.Clear();
    // Writing to it fails with EBADF and exactly one prompt.
    EXPECT_EQ(file.WriteLine("y", kNoOwner, true), R::WriteFailed);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{std::strerror(EBADF)});
    EXPECT_TRUE(file.Close());
    // The prompt count staying at one shows that the second Close added no message.
    EXPECT_FALSE(file.Close()) << "closing twice fails, silently";
    EXPECT_EQ(prompter.Prompts().size(), 1U);
}

// Files are held without sharing: a second opener is refused until the first one closes, and the
// object closes a file it still holds when it goes.
TEST_F(SetUpFileTest, FilesAreOpenedExclusively) {
    Open("x\r\n");
    CSetUpFile other(prompter);
    other.SetFileName(path);
    // While the first object holds the file, the second object's read and create attempts are each
    // refused with EBUSY and one prompt.
    EXPECT_EQ(other.OpenForRead(kNoOwner, true), R::OpenFailed);
    EXPECT_EQ(other.CreateForWrite(kNoOwner), R::OpenFailed);
    EXPECT_EQ(ReadBytes(path), "x\r\n") << "a held file is not emptied";
    EXPECT_EQ(prompter.Texts(),
              (std::vector<std::string>{std::strerror(EBUSY), std::strerror(EBUSY)}));
    file.Close();
    EXPECT_EQ(other.OpenForRead(kNoOwner, true), R::Ok);
    {
        CSetUpFile scoped(prompter);
        scoped.SetFileName(dir.File("scoped.orv"));
        ASSERT_EQ(scoped.CreateForWrite(kNoOwner), R::Ok);
    }
    file.SetFileName(dir.File("scoped.orv"));
    EXPECT_EQ(file.OpenForRead(kNoOwner, false), R::Ok);
    file.Close();
    other.Close();
}

// A named pipe without a writer reads as an empty file instead of waiting for one.
TEST_F(SetUpFileTest, NamedPipeDoesNotHang) {
    path = dir.File("pipe.orv");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    file.SetFileName(path);
    ASSERT_EQ(file.OpenForRead(kNoOwner, true), R::Ok);
    // Reading the pipe yields no bytes, so Validate with prompts off refuses it without showing
    // anything.
    EXPECT_EQ(file.Validate(false, kNoOwner), R::NotValid);
    file.Close();
}

TEST_F(SetUpFileTest, ValidFileWithoutTextParameters) {
    Open(test::OrvFile().Build());
    // Validation passes without a STR_SET_UP section. FindSection then reports it missing without
    // prompting.
    EXPECT_EQ(file.Validate(true, kNoOwner), R::Ok);
    EXPECT_EQ(file.FindSection(kSectionStrSetUp, kNoOwner), R::SectionNotFound);
    EXPECT_TRUE(prompter.Prompts().empty());
    file.Close();
}

TEST_F(SetUpFileTest, ReadersDoNotDependOnSectionOrder) {
    auto text = test::MivFile();
    // Reversing keeps each section whole with its own "[End]", so only the order between sections
    // changes.
    std::reverse(text.sections.begin(), text.sections.end());
    Open(text.Build());
    EXPECT_EQ(file.Validate(true, kNoOwner), R::Ok);
    std::string section;
    EXPECT_EQ(file.ReadSection(kSectionFileOk, kNoOwner, 0, section), R::Ok);
    EXPECT_EQ(section, "2009-03-02  14:05:12\r\n");
    EXPECT_EQ(file.ReadSection(kSectionFileId, kNoOwner, 0, section), R::Ok);
    EXPECT_EQ(section, "2009-03-02  14:05:09\r\n");
    file.Close();
}

// Files that Validate refuses, and the section check that refuses each.
TEST_F(SetUpFileTest, InvalidFiles) {
    // For each change, CheckSection of the named section gives the listed result. Validate(false)
    // refuses silently, and Validate(true) refuses with exactly one prompt. A user line starting
    // with "[" counts as a header, so USER_INFO ends without its "[End]".
    struct Case {
        const char* what;
        void (*change)(test::SetUpFileText&);
        SetUpFileSection failing;
        SetUpFileResult check;
    } cases[] = {
        {"writing stopped before FILE_OK", [](auto& f) { f.Remove("FILE_OK"); }, kSectionFileOk,
         R::SectionNotFound},
        {"no FILE_ID", [](auto& f) { f.Remove("FILE_ID"); }, kSectionFileId, R::SectionNotFound},
        {"user line beginning with [",
         [](auto& f) { f.Lines("USER_INFO")[3] = "[note] see manual"; }, kSectionUserInfo,
         R::SectionNotClosed},
        {"SET_UP ended by another header", [](auto& f) { f.Find("SET_UP")->closed = false; },
         kSectionSetUp, R::SectionNotClosed},
        {"FILE_OK without [End] at the end of the file",
         [](auto& f) { f.Find("FILE_OK")->closed = false; }, kSectionFileOk, R::SectionNotClosed},
        {"only STR_SET_UP, which does not open SET_UP",
         [](auto& f) {
             // A header opens only the section whose name it starts with, so "[STR_SET_UP]" does
             // not count as SET_UP, which is then not found.
             f.Remove("SET_UP");
             f.sections.insert(f.sections.begin() + 3,
                               {"[STR_SET_UP]", {"44600\tA\tName:\tA"}, true});
         },
         kSectionSetUp, R::SectionNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = test::OrvFile();
        c.change(text);
        Open(text.Build());
        prompter.Clear();
        EXPECT_EQ(file.CheckSection(c.failing, kNoOwner), c.check);
        EXPECT_EQ(file.Validate(false, kNoOwner), R::NotValid);
        EXPECT_TRUE(prompter.Prompts().empty());
        EXPECT_EQ(file.Validate(true, kNoOwner), R::NotValid);
        EXPECT_EQ(prompter.Texts(), std::vector<std::string>{NotValid()});
        file.Close();
    }
}

TEST_F(SetUpFileTest, HeaderWithTextAfterTheBracketOpensItsSection) {
    auto text = test::OrvFile();
    // Only the start of a header line is compared, so text after the closing bracket, with or
    // without a space, still opens the section.
    text.Find("SET_UP")->header = "[SET_UP] edited by hand";
    text.Find("FILE_OK")->header = "[FILE_OK]x";
    Open(text.Build());
    EXPECT_EQ(file.Validate(true, kNoOwner), R::Ok);
    ASSERT_EQ(file.FindSection(kSectionSetUp, kNoOwner), R::Ok);
    unsigned reg = 0;
    float value = 0;
    EXPECT_EQ(file.ReadValueLine(kNoOwner, reg, value), R::Ok);
    EXPECT_EQ(reg, 41000U);
    file.Close();
}

TEST_F(SetUpFileTest, ReadSection) {
    auto text = test::OrvFile();
    Open(text.Build());
    std::string section = "unchanged";
    // A section that is not found leaves the output string untouched.
    EXPECT_EQ(file.ReadSection(kSectionStrSetUp, kNoOwner, 2, section), R::SectionNotFound);
    EXPECT_EQ(section, "unchanged");
    // With 2 fields dropped, each value line becomes label, tab, shown text and unit. With 0, user
    // lines come back whole with their CRLFs.
    EXPECT_EQ(file.ReadSection(kSectionSetUp, kNoOwner, 2, section), R::Ok);
    EXPECT_EQ(section, "Decimals:\t2 \r\nCapacity:\t1500.00 kg\r\nFilter time:\t0.50 s\r\n");
    EXPECT_EQ(file.ReadSection(kSectionUserInfo, kNoOwner, 0, section), R::Ok);
    EXPECT_EQ(section, "Tank 1\r\nLine 2\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    file.Close();

    // A section ended by another header instead of "[End]".
    text.Find("SET_UP")->closed = false;
    Open(text.Build());
    prompter.Clear();
    // A section ended by another header instead of "[End]" is a data error when read, with one
    // prompt.
    EXPECT_EQ(file.ReadSection(kSectionSetUp, kNoOwner, 0, section), R::DataError);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{DataError()});
    file.Close();

    // The leading fields are dropped before a line is looked at for "[": a label that begins
    // with "[" then ends the section, "[End]" as its end, anything else as a data error. The
    // same file still validates, since the check of a section drops no field.
    struct LabelCase {
        const char* label;
        SetUpFileResult result;
        const char* section;
    };
    const LabelCase labels[] = {
        {"[Relay 1 source:", R::DataError, ""},
        {"[End]", R::Ok, "Decimals:\t2 \r\n"},
        {"Relay [1] source:", R::Ok,
         "Decimals:\t2 \r\nRelay [1] source:\t1500.00 kg\r\nFilter time:\t0.50 s\r\n"},
    };
    for (const LabelCase& c : labels) {
        auto edited = test::OrvFile();
        // The label goes into the second value line. Because two fields are dropped first, the
        // label is what the line starts with.
        edited.Lines("SET_UP")[1] = ValueLine(41002, "1500.000000", c.label, "1500.00", "kg");
        Open(edited.Build());
        prompter.Clear();
        // Validation passes for every label, because the section check sees the whole line, which
        // starts with the register.
        EXPECT_EQ(file.Validate(true, kNoOwner), R::Ok) << c.label;
        section = "unchanged";
        // "[Relay 1 source:" is a data error, "[End]" stops the section after its first line, and
        // a bracket inside the label is ordinary text.
        EXPECT_EQ(file.ReadSection(kSectionSetUp, kNoOwner, 2, section), c.result) << c.label;
        if (c.result == R::Ok) {
            EXPECT_EQ(section, c.section) << c.label;
            EXPECT_TRUE(prompter.Prompts().empty()) << c.label;
        } else {
            EXPECT_EQ(prompter.Texts(), std::vector<std::string>{DataError()}) << c.label;
        }
        file.Close();
    }

    // A section running into the end of the file.
    Open("[SET_UP]\r\n41000 1\r\n");
    prompter.Clear();
    EXPECT_EQ(file.ReadSection(kSectionSetUp, kNoOwner, 0, section), R::EndOfFile);
    file.Close();
}

TEST_F(SetUpFileTest, ReadLineEndsAndFields) {
    // The bytes mix CRLF, a lone CR, a lone LF, an empty line and a last line with no line end.
    Open("a\tb\tc\r\nx\ry\r\r\nlf\n\ntail");
    std::string line;
    // Dropping 2 fields removes the text up to and including the second tab, and the line end
    // stays on the returned line.
    EXPECT_EQ(file.ReadLine(kNoOwner, 2, line), R::Ok);
    EXPECT_EQ(line, "c\r\n");
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "x\r") << "a lone carriage return ends a line";
    // Asking to drop 3 fields from a line with no tab returns the whole line rather than an error.
    EXPECT_EQ(file.ReadLine(kNoOwner, 3, line), R::Ok);
    EXPECT_EQ(line, "y\r") << "a line without tab keeps its fields";
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "\r\n") << "the line end after a lone carriage return is an empty line";
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "lf\n");
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "\n");
    EXPECT_TRUE(prompter.Prompts().empty());
    // Text at the end of the file with no line end is a data error with a prompt.
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::DataError) << "last line without line end";
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{DataError()});
    file.Close();

    Open("");
    // An empty file gives EndOfFile.
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::EndOfFile);
    file.Close();
}

// The line end must lie within the first 400 bytes of a line; a carriage return in the 400th
// place still pairs with the line feed after it.
TEST_F(SetUpFileTest, LongLines) {
    const std::string long399(399, 'a');
    Open(long399 + "\r\n" + std::string(398, 'b') + "\n" + "next\r\n");
    std::string line;
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, long399 + "\r\n");
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, std::string(398, 'b') + "\n");
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "next\r\n");
    file.Close();

    // 400 bytes before the CR put the line end in the 401st place, past the limit.
    Open(std::string(400, 'c') + "\r\nnext\r\n");
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::DataError);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{DataError()});
    file.Close();

    // A long line inside a section makes every search through it a data error.
    auto text = test::OrvFile();
    // FindSection for SET_UP has to read through USER_INFO line by line, so the long line there is
    // a data error and Validate refuses the file.
    text.Lines("USER_INFO")[0] = std::string(450, 'u');
    Open(text.Build());
    prompter.Clear();
    EXPECT_EQ(file.FindSection(kSectionSetUp, kNoOwner), R::DataError);
    EXPECT_EQ(file.Validate(true, kNoOwner), R::NotValid);
    file.Close();
}

// A line is only looked for in the bytes actually read: neither what an earlier read left
// behind nor a zero byte gives a line end that is not there.
TEST_F(SetUpFileTest, LineEndsOnlyInTheBytesRead) {
    Open(std::string(300, 'a') + "\r\n" + "tail");
    std::string line;
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    // The second read sees only the four bytes of "tail" and finds no line end in them.
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::DataError);
    file.Close();

    // The explicit length keeps the zero byte in the string. A zero byte before the line end makes
    // the line a data error.
    Open(std::string("ab\0\r\n", 5));
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::DataError);
    file.Close();

    // Zero bytes after a line end do not affect that line.
    Open(std::string("ab\r\n\0\0cd\r\n", 10));
    EXPECT_EQ(file.ReadLine(kNoOwner, 0, line), R::Ok);
    EXPECT_EQ(line, "ab\r\n");
    file.Close();
}

// The register must be digits at the very start of the line, with no sign, and 4294967296 is
// refused. The value, after tabs or spaces, must be a plain decimal with an optional sign: no
// exponent, nan, infinity, comma or unit. -100000000 is out of range, while ±99999999.99999999 is
// accepted. A line starting with "[End]" ends the section.
TEST_F(SetUpFileTest, ReadValueLine) {
    struct Case {
        std::string line;
        SetUpFileResult result;
        unsigned reg;
        float value;
    } cases[] = {
        {ValueLine(41002, "1500.000000", "Capacity:", "1500.00", "kg"), R::Ok, 41002, 1500.0F},
        {"41000 12.5", R::Ok, 41000, 12.5F},
        {"41004 \t -3.25\t", R::Ok, 41004, -3.25F},
        {" 41004\t1\tx\tx ", R::DataError, 0, 0},
        {"41006\t99999999\tx\tx ", R::Ok, 41006, 99999999.0F},
        {"41008\t-99999999.99999999\tx\tx ", R::Ok, 41008, -99999999.99999999F},
        {"41010\t+7\tx\tx ", R::Ok, 41010, 7.0F},
        {"41000\t1e8\tx\tx ", R::DataError, 0, 0},
        {"41000\t-100000000\tx\tx ", R::DataError, 0, 0},
        {"41000\tnan\tx\tx ", R::DataError, 0, 0},
        {"41000\tNAN\tx\tx ", R::DataError, 0, 0},
        {"41000\tinf\tx\tx ", R::DataError, 0, 0},
        {"41000\t-infinity\tx\tx ", R::DataError, 0, 0},
        {"41000\t1e-400\tx\tx ", R::DataError, 0, 0},
        {"41000\t12.5kg\tx\tx ", R::DataError, 0, 0},
        {"41000\t12,5\tx\tx ", R::DataError, 0, 0},
        {"41000", R::DataError, 0, 0},
        {"", R::DataError, 0, 0},
        {"   ", R::DataError, 0, 0},
        {"4100a\t1\tx\tx ", R::DataError, 0, 0},
        {"-41000\t1\tx\tx ", R::DataError, 0, 0},
        {"4294967296\t1\tx\tx ", R::DataError, 0, 0},
        {"[End]", R::EndOfSection, 0, 0},
        {"[End] and more", R::EndOfSection, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        // Each line is the only line of its own SET_UP section, so FindSection leaves the reader
        // right on it.
        Open("[SET_UP]\r\n" + c.line + "\r\n[End]\r\n");
        prompter.Clear();
        ASSERT_EQ(file.FindSection(kSectionSetUp, kNoOwner), R::Ok);
        // The outputs start at non-zero values so that a successful read visibly overwrites them.
        unsigned reg = 1;
        float value = 1.0F;
        EXPECT_EQ(file.ReadValueLine(kNoOwner, reg, value), c.result);
        if (c.result == R::Ok) {
            EXPECT_EQ(reg, c.reg);
            EXPECT_EQ(value, c.value);
            EXPECT_TRUE(prompter.Prompts().empty());
        } else if (c.result == R::DataError) {
            EXPECT_EQ(prompter.Texts(), std::vector<std::string>{DataError()});
        }
        file.Close();
    }
}

// Unlike in value lines, the register field may have spaces around it. The text is the second
// tab-separated field, kept with its spaces, and may be empty. A line needs at least two tabs and
// a register of digits.
TEST_F(SetUpFileTest, ReadStringLine) {
    struct Case {
        std::string line;
        SetUpFileResult result;
        unsigned reg;
        std::string text;
    } cases[] = {
        {"44600\t MIXER  A \tProduct name:\t MIXER  A ", R::Ok, 44600, " MIXER  A "},
        {"44606\t\tPrint header:\t", R::Ok, 44606, ""},
        {" 44612 \tx\t", R::Ok, 44612, "x"},
        {"44600\tno second tab", R::DataError, 0, ""},
        {"44600 no tab", R::DataError, 0, ""},
        {"446x0\ttext\tlabel\ttext", R::DataError, 0, ""},
        {"\ttext\tlabel\ttext", R::DataError, 0, ""},
        {"[End]", R::EndOfSection, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        Open("[STR_SET_UP]\r\n" + c.line + "\r\n[End]\r\n");
        prompter.Clear();
        ASSERT_EQ(file.FindSection(kSectionStrSetUp, kNoOwner), R::Ok);
        unsigned reg = 1;
        std::string text = "?";
        EXPECT_EQ(file.ReadStringLine(kNoOwner, reg, text), c.result);
        if (c.result == R::Ok) {
            EXPECT_EQ(reg, c.reg);
            EXPECT_EQ(text, c.text);
        }
        // A data error shows exactly one prompt, and Ok or EndOfSection shows none.
        EXPECT_EQ(prompter.Prompts().size(), c.result == R::DataError ? 1U : 0U);
        file.Close();
    }
}

// Every line reader moves on by exactly one line, so a section reads to its end.
TEST_F(SetUpFileTest, EmptyLineInsideASectionIsADataError) {
    auto text = test::OrvFile();
    // The empty line goes after the first value line, so the second read reaches it.
    text.Lines("SET_UP").insert(text.Lines("SET_UP").begin() + 1, "");
    Open(text.Build());
    ASSERT_EQ(file.FindSection(kSectionSetUp, kNoOwner), R::Ok);
    unsigned reg = 0;
    float value = 0;
    EXPECT_EQ(file.ReadValueLine(kNoOwner, reg, value), R::Ok);
    // An empty line is not taken as the end of the section.
    EXPECT_EQ(file.ReadValueLine(kNoOwner, reg, value), R::DataError);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{DataError()});
    file.Close();
}

TEST_F(SetUpFileTest, ValueLinesReadToTheEndOfTheSection) {
    Open(test::OrvFile().Build());
    ASSERT_EQ(file.FindSection(kSectionSetUp, kNoOwner), R::Ok);
    std::vector<std::pair<unsigned, float>> read;
    unsigned reg = 0;
    float value = 0;
    SetUpFileResult result;
    // The loop reads until any result other than Ok. The three value lines come back in file
    // order, then EndOfSection.
    while ((result = file.ReadValueLine(kNoOwner, reg, value)) == R::Ok)
        read.emplace_back(reg, value);
    EXPECT_EQ(result, R::EndOfSection);
    EXPECT_EQ(read, (std::vector<std::pair<unsigned, float>>{
                        {41000, 2.0F}, {41002, 1500.0F}, {41004, 0.5F}}));
    file.Close();
}

} // namespace
} // namespace pondix
