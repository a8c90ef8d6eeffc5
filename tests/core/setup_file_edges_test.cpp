// Set-up files against instruments that hold less than the file, on the simulated line: a restore
// with a value outside the instrument's groups, text lines around the instrument's text group,
// the communication question of an instrument with a short normal group, the comparison of a
// file with an instrument with fewer special parameters, and instrument labels with control
// characters in a backup.
#include "files/backup.h"
#include "files/restore.h"
#include "files/setup_file.h"
#include "files/setup_file_diff.h"
#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/orv_setup.h"
#include "setup_file_test_support.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Where the simulated instruments announce their groups.
constexpr int kStringCountReg = 40378;
constexpr int kFirstStringReg = 40376;
constexpr int kNormalCountReg = 40382;
constexpr int kSpecialCountReg = 40386;
constexpr int kSetUpVersionReg = 40394;
constexpr int kFirstNormal = 41000;
constexpr int kFirstSpecial = 41132; // the ORV 3's

class SetUpFileEdgesTest : public test::SimLineFixture {
protected:
    void Backup(int typeIndex, int address, const std::string& path) {
        CSetUpFile file(prompter);
        file.SetFileName(path);
        ASSERT_EQ(RunBackup(comm, file, typeIndex, address, "Tank 1", kNoOwner),
                  BackupOutcome::Done);
        TakeTexts();
    }
    RestoreOutcome Restore(int typeIndex, int address, const std::string& path,
                           RestoreReport* report = nullptr) {
        CSetUpFile file(prompter);
        file.SetFileName(path);
        return RunRestore(comm, file, typeIndex, address, kNoOwner, report);
    }
    // Puts text right after the header of a section.
    static void InsertInSection(const std::string& path, const std::string& section,
                                const std::string& text) {
        std::string bytes = ReadBytes(path);
        const std::string header = "[" + section + "]\r\n";
        const auto at = bytes.find(header);
        ASSERT_NE(at, std::string::npos) << section;
        bytes.insert(at + header.size(), text);
        WriteBytes(path, bytes);
    }
    // The first line of a section, line end included.
    static std::string FirstLine(const std::string& path, const std::string& section) {
        const std::string bytes = ReadBytes(path);
        const std::string header = "[" + section + "]\r\n";
        const auto start = bytes.find(header) + header.size();
        return bytes.substr(start, bytes.find("\r\n", start) + 2 - start);
    }
    // The line of a register in the file, without its line end; empty when there is none.
    static std::string LineOf(const std::string& path, int reg) {
        const std::string bytes = ReadBytes(path);
        const auto at = bytes.find("\n" + std::to_string(reg) + "\t");
        if (at == std::string::npos)
            return "";
        return bytes.substr(at + 1, bytes.find("\r\n", at) - at - 1);
    }
    static void Renumber(const std::string& path, int from, int to) {
        std::string bytes = ReadBytes(path);
        const std::string key = "\n" + std::to_string(from) + "\t";
        const auto at = bytes.find(key);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, key.size(), "\n" + std::to_string(to) + "\t");
        WriteBytes(path, bytes);
    }
    static bool ReadTouches(const sim::Instrument& instrument, int reg) {
        for (const auto& read : instrument.Reads()) {
            if (reg >= read.reg && reg < read.reg + read.count)
                return true;
        }
        return false;
    }
    // A report line: the count's text, a tab (the boundary of the report's columns), the count.
    static std::string Counted(const char* text, int n) {
        char number[16];
        std::snprintf(number, sizeof number, "\t%4d", n);
        return text + std::string(number);
    }

    test::TempDir dir;
};

// The file holds as many parameters as the instrument, but one of them lies outside the
// instrument's groups: it is not written, and the report says so with its warning.
TEST_F(SetUpFileEdgesTest, ValueOutsideTheInstrumentsGroupsEndsWithWarnings) {
    const auto orv = Place("orv3", 1);
    const std::string path = dir.File("outside.orv");
    Backup(kTypeOrv3, 1, path);
    constexpr int kMoved = kFirstNormal + 2;     // level 1 value
    constexpr int kOutside = kFirstNormal + 798; // in the set-up area, in no group of the ORV 3
    Renumber(path, kMoved, kOutside);
    orv->SetFloat(kMoved, 123.0F);
    orv->ClearLog();
    const int n = static_cast<int>(orv->Float(kNormalCountReg) + orv->Float(kSpecialCountReg));

    prompter.ExpectQuestion(PromptAnswer::Yes);
    RestoreReport report;
    ASSERT_EQ(Restore(kTypeOrv3, 1, path, &report), RestoreOutcome::Done);
    EXPECT_EQ(report.inFile, n);
    EXPECT_EQ(report.inInstrument, n);
    EXPECT_EQ(report.restored, n - 1);
    EXPECT_TRUE(report.warnings);
    ASSERT_FALSE(prompter.Prompts().empty());
    const Prompt& last = prompter.Prompts().back();
    EXPECT_EQ(last.icon, PromptIcon::Warning);
    EXPECT_EQ(last.text, "Restore operation compleated with WARNINGS !\n\n" +
                             Counted("No. of parameters in file :", n) + "\n" +
                             Counted("No. of parameters in instr :", n) + "\n" +
                             Counted("No. of restored parameters:", n - 1));
    EXPECT_EQ(orv->Float(kMoved), 123.0F) << "the moved value is not in the file any more";
    for (const auto& write : orv->Writes())
        EXPECT_LT(write.reg, kOutside) << "a register outside the groups was written";
}

// A text line must name a text parameter of the connected instrument: the MIV 3 holds 16, from
// 44600 in steps of six registers. Any other register makes the file invalid, and nothing is
// sent after the identification.
TEST_F(SetUpFileEdgesTest, TextLineOutsideTheInstrumentsTextsRefusesTheFile) {
    const auto miv = bus.Add(1, sim::MakeMivInstrument(1));
    const auto first = static_cast<int>(miv->Float(kFirstStringReg));
    const int last = first + 6 * (static_cast<int>(miv->Float(kStringCountReg)) - 1);
    ASSERT_EQ(first, 44600);
    ASSERT_EQ(last, 44690);
    const std::string notValid =
        LoadString(str::kRestoreFailed) + "\n" + LoadString(str::kNotValidSetUpFile);
    const struct {
        const char* what;
        int reg;
        bool refused;
    } rows[] = {
        {"one past the last text", last + 6, true},
        {"one before the first text", first - 6, true},
        {"inside a text", first + 3, true},
        {"the last text once more", last, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.File("texts.miv");
        Backup(kTypeMiv3, 1, path);
        std::string text = FirstLine(path, "STR_SET_UP");
        text.replace(0, text.find('\t'), std::to_string(row.reg));
        InsertInSection(path, "STR_SET_UP", text);
        miv->ClearLog();

        prompter.ExpectQuestion(PromptAnswer::Yes);
        const RestoreOutcome outcome = Restore(kTypeMiv3, 1, path);
        const auto texts = TakeTexts();
        ASSERT_FALSE(texts.empty());
        if (row.refused) {
            EXPECT_EQ(outcome, RestoreOutcome::Failed);
            EXPECT_EQ(texts.back(), notValid);
            EXPECT_TRUE(miv->Writes().empty());
            EXPECT_TRUE(miv->CoilWrites().empty());
        } else {
            EXPECT_EQ(outcome, RestoreOutcome::Done) << texts.back();
        }
    }
}

// An instrument that announces 24 normal parameters has slots 22 and 23 of the ORV's
// communication parameters but not 24 and 25: the question names only what it has, and the
// registers it lacks are never read, though the file holds them.
TEST_F(SetUpFileEdgesTest, CommunicationQuestionOnlyForRegistersTheInstrumentHas) {
    const auto orv = Place("orv3", 1);
    const std::string path = dir.File("comm.orv");
    Backup(kTypeOrv3, 1, path);
    ASSERT_FALSE(LineOf(path, kFirstNormal + 2 * orv_slot::kInstrumentAddress).empty());
    orv->AnnounceSetup(orv->Float(kSetUpVersionReg), 24);
    const COrvSetup labels(comm);
    const struct {
        const char* what;
        int changedSlot;
        bool asked;
    } rows[] = {
        {"address, beyond the group", orv_slot::kInstrumentAddress, false},
        {"data format, beyond the group", orv_slot::kDataFormat, false},
        {"baud rate, in the group", orv_slot::kBaudRate, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int reg = kFirstNormal + 2 * row.changedSlot;
        const float before = orv->Float(reg);
        orv->SetFloat(reg, before + 1.0F);
        orv->ClearLog();
        prompter.ExpectQuestion(PromptAnswer::Yes); // restore into address 1?
        if (row.asked)
            prompter.ExpectQuestion(PromptAnswer::No);
        const RestoreOutcome outcome = Restore(kTypeOrv3, 1, path);
        const auto texts = TakeTexts();
        bool asked = false;
        for (const std::string& text : texts)
            asked = asked || text.rfind(LoadString(str::kCommParametersChange), 0) == 0;
        EXPECT_EQ(asked, row.asked);
        if (row.asked) {
            EXPECT_EQ(outcome, RestoreOutcome::NotDone);
            EXPECT_NE(texts.back().find(labels.GetLabel(orv_slot::kBaudRate)), std::string::npos);
        }
        for (const int slot : {orv_slot::kDataFormat, orv_slot::kInstrumentAddress})
            EXPECT_FALSE(ReadTouches(*orv, kFirstNormal + 2 * slot)) << "slot " << slot;
        EXPECT_TRUE(ReadTouches(*orv, kFirstNormal + 2 * orv_slot::kBaudRate));
        orv->SetFloat(reg, before);
    }
}

// The file holds the ORV 3's three special parameters, the instrument now has two: a changed
// value of one it has is a row, the third is no row whatever the file holds for it.
TEST_F(SetUpFileEdgesTest, ComparisonShowsNoRowForASpecialTheInstrumentLacks) {
    const auto orv = Place("orv3", 1);
    const std::string path = dir.File("specials.orv");
    Backup(kTypeOrv3, 1, path);
    ASSERT_EQ(orv->Float(kSpecialCountReg), 3.0F);
    ASSERT_FALSE(LineOf(path, kFirstSpecial + 4).empty());
    orv->SetSpecialGroup(kFirstSpecial - kFirstNormal,
                         {{"Flow", "t/h", 1, 99.5F, 0.0F, 1000.0F},
                          {"Filter time", "ms", 0, 200.0F, 10.0F, 5000.0F}});
    CSetUpFile file(prompter);
    file.SetFileName(path);
    std::vector<SetUpDifference> differences;
    ASSERT_TRUE(CompareSetUpFile(comm, file, kTypeOrv3, 1, kNoOwner, differences))
        << (prompter.Texts().empty() ? "" : prompter.Texts().back());
    std::vector<int> regs;
    for (const SetUpDifference& difference : differences)
        regs.push_back(difference.reg);
    EXPECT_EQ(regs, std::vector<int>{kFirstSpecial});
    ASSERT_FALSE(differences.empty());
    EXPECT_EQ(differences[0].label, "Flow");
    EXPECT_EQ(differences[0].instrumentText, "99.5");
}

// Labels and units come from the instrument; in the file a control character, DEL included, is a
// blank (a tab would split the line's fields), and a leading "[" would make a section line.
TEST_F(SetUpFileEdgesTest, ControlCharactersOfInstrumentLabelsAreBlanksInABackup) {
    const struct {
        const char* what;
        std::string label;
        std::string unit;
        std::string fileLabel;
        std::string fileUnit;
    } rows[] = {
        {"DEL", "Fil\x7Fter", "m\x7Fs", "Fil ter", "m s"},
        {"tab", "Fil\tter", "m\ts", "Fil ter", "m s"},
        {"SOH and US", "\001Filter\x1F", "ms", " Filter ", "ms"},
        {"a section's bracket", "[Filter]", "ms", "(Filter]", "ms"},
        {"tilde, the last printable", "Filter~", "ms~", "Filter~", "ms~"},
    };
    const auto orv = Place("orv3", 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        orv->SetSpecialGroup(kFirstSpecial - kFirstNormal,
                             {{row.label, row.unit, 0, 200.0F, 10.0F, 5000.0F}});
        const std::string path = dir.File("labels.orv");
        Backup(kTypeOrv3, 1, path);
        EXPECT_EQ(LineOf(path, kFirstSpecial), std::to_string(kFirstSpecial) + "\t200.000000\t" +
                                                   row.fileLabel + "\t200 " + row.fileUnit);
    }
}

} // namespace
} // namespace pondix
