// The identification record read from a set-up file's INSTR_ID section.
#include "files/setup_file.h"
#include "instrument/instrument_info.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "setup_file_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pondix {
namespace {

using test::ValueLine;

// Each test builds a set-up file text, lets Read write and parse it, then checks the result code,
// the record's fields and the prompts. The codes these tests expect are 0 for a good record, 9 for
// bad counters or an unknown type, 5 for a line that cannot be read and 10 for a missing section.
class SetUpFileInfoTest : public ::testing::Test {
protected:
    // Every call writes to the same ident.orv path, so each case replaces the previous file. The
    // file is closed again whatever the reader returned.
    int Read(const test::SetUpFileText& text, bool show = true) {
        path = dir.File("ident.orv");
        test::WriteBytes(path, text.Build());
        file.SetFileName(path);
        EXPECT_EQ(file.OpenForRead(kNoOwner, true), SetUpFileResult::Ok);
        const int result = info.ReadFromSetUpFile(file, show, kNoOwner);
        file.Close();
        return result;
    }
    // Uses the path that the last Read set, so call it only after Read.
    std::string NotValid() const { return LoadString(10630) + "\n(" + path + ")"; }
    // Removes every INSTR_ID line that begins with the register's digits, not only the first one.
    void DropLine(test::SetUpFileText& text, int reg) {
        auto& lines = text.Lines("INSTR_ID");
        std::erase_if(lines,
                      [&](const std::string& l) { return l.starts_with(std::to_string(reg)); });
    }

    test::TempDir dir;
    test::ScriptedPrompter prompter;
    CSetUpFile file{prompter};
    CInstrumentInfo info;
    std::string path;
};

TEST_F(SetUpFileInfoTest, FillsEveryField) {
    auto text = test::MivFile();
    auto& lines = text.Lines("INSTR_ID");
    // Integer fields are truncated towards zero; unknown registers pass unnoticed.
    lines[10] = ValueLine(40382, "46.900000", "Number of normal set-up:", "46");
    lines[11] = ValueLine(40384, "-3.700000", "First special set-up reg:", "-3");
    // The insertion comes after the edits at indexes 10 and 11. Inserting first would shift those
    // lines by one, and the edits would hit the wrong registers.
    lines.insert(lines.begin() + 4, ValueLine(40206, "99.000000", "Unused:", "99"));
    info.typeIndex = 7; // cleared first
    EXPECT_EQ(Read(text), 0);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(info.rawTypeCode, 2003.0F);
    EXPECT_EQ(info.typeIndex, 3);
    EXPECT_EQ(info.programNumber, 3.0F);
    EXPECT_EQ(info.programVersion, 12.0F);
    EXPECT_EQ(info.serialNumber, 1234567.0F);
    EXPECT_EQ(info.enabledSoftwareOptions, 5);
    EXPECT_EQ(info.firstBatchSetUpReg, 41500);
    EXPECT_EQ(info.numberOfBatchSetUp, 2);
    EXPECT_EQ(info.firstStringSetUpReg, 44600);
    EXPECT_EQ(info.numberOfStringSetUp, 2);
    EXPECT_EQ(info.firstNormalSetUpReg, 41000);
    // 46.9 gives 46 and -3.7 gives -3, because the value is truncated towards zero; rounding down
    // would give -4.
    EXPECT_EQ(info.numberOfNormalSetUp, 46);
    EXPECT_EQ(info.firstSpecialSetUpReg, -3);
    EXPECT_EQ(info.numberOfSpecialSetUp, 0);
    EXPECT_EQ(info.setUpVersion, 7);
    EXPECT_EQ(info.setUpDataVersion, 2);
}

// Which identification registers a file must hold exactly once, by family.
TEST_F(SetUpFileInfoTest, IdentificationCounters) {
    // Each case is a whole file text plus at most one removed and one repeated register, with the
    // result code that Read should return.
    struct Case {
        const char* what;
        test::SetUpFileText text;
        int dropped;    // register whose line is removed, 0 for none
        int duplicated; // register whose line appears twice, 0 for none
        int result;
    };
    auto orv5 = test::OrvFile();
    orv5.Lines("INSTR_ID")[0] = ValueLine(40200, "5003.000000", "Instrument type:", "ORV 5P");
    auto orvFull = test::OrvFile();
    orvFull.Lines("INSTR_ID") = test::IdentLines("2001.000000", "ORV 3", true);
    // ORV files may leave out the batch and string registers or repeat one of them. MIV files must
    // hold each of them exactly once, and a repeated 40380 fails for both families.
    const Case cases[] = {
        {"ORV without batch and string registers", test::OrvFile(), 0, 0, 0},
        {"ORV with all fifteen", orvFull, 0, 0, 0},
        {"ORV 5P without batch and string registers", orv5, 0, 0, 0},
        {"ORV with a batch register twice", orvFull, 0, 40372, 0},
        {"ORV with 40380 twice", test::OrvFile(), 0, 40380, 9},
        {"ORV without 40396", test::OrvFile(), 40396, 0, 9},
        {"ORV without 40208", test::OrvFile(), 40208, 0, 9},
        {"MIV with all fifteen", test::MivFile(), 0, 0, 0},
        {"MIV without 40372", test::MivFile(), 40372, 0, 9},
        {"MIV without 40378", test::MivFile(), 40378, 0, 9},
        {"MIV with 40380 twice", test::MivFile(), 0, 40380, 9},
        {"MIV with the type twice", test::MivFile(), 0, 40200, 9},
    };
    // The loop copies each case, so removing or adding lines changes only the copy; orvFull and
    // the other shared texts stay as built for later cases.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dropped)
            DropLine(c.text, c.dropped);
        if (c.duplicated) {
            auto& lines = c.text.Lines("INSTR_ID");
            const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.starts_with(std::to_string(c.duplicated));
            });
            ASSERT_NE(it, lines.end());
            // The repeated line goes at the end of the section rather than next to the first one.
            lines.push_back(*it);
        }
        // The prompter is shared by all cases, so each case clears it before reading.
        prompter.Clear();
        EXPECT_EQ(Read(c.text), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(prompter.Prompts().empty());
        } else {
            EXPECT_EQ(prompter.Texts(), std::vector<std::string>{NotValid()});
        }
    }
}

TEST_F(SetUpFileInfoTest, UnknownTypeIsNotValid) {
    auto text = test::OrvFile();
    text.Lines("INSTR_ID")[0] = ValueLine(40200, "2005.000000", "Instrument type:", "??????");
    // The raw code 2005 is still stored, but the type index stays cleared because the code names
    // no known type.
    EXPECT_EQ(Read(text, false), 9);
    EXPECT_TRUE(prompter.Prompts().empty()) << "no message unless asked for";
    EXPECT_EQ(info.rawTypeCode, 2005.0F);
    EXPECT_EQ(info.typeIndex, 0);
}

// Fields read before a failure keep their values; later ones stay cleared.
TEST_F(SetUpFileInfoTest, FailuresKeepWhatWasRead) {
    auto text = test::OrvFile();
    // A blank third line stops the reading there. The type and program number from the first two
    // lines are kept, and the program version stays 0.
    text.Lines("INSTR_ID").insert(text.Lines("INSTR_ID").begin() + 2, "");
    EXPECT_EQ(Read(text), 5);
    EXPECT_EQ(prompter.Texts(),
              (std::vector<std::string>{LoadString(10624) + ": " + path, NotValid()}));
    EXPECT_EQ(info.typeIndex, 1);
    EXPECT_EQ(info.programNumber, 3.0F);
    EXPECT_EQ(info.programVersion, 0.0F);

    auto noSection = test::OrvFile();
    noSection.Remove("INSTR_ID");
    prompter.Clear();
    EXPECT_EQ(Read(noSection, false), 10);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(info.typeIndex, 0);

    // A value that reads as "nan" is refused with the same code as a line that cannot be read.
    auto nan = test::OrvFile();
    nan.Lines("INSTR_ID")[1] = ValueLine(40202, "nan", "Program number:", "nan");
    EXPECT_EQ(Read(nan, false), 5);
}

} // namespace
} // namespace pondix
