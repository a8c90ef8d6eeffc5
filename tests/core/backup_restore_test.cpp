// Backup and restore against the simulated line: a round trip per family asserted on the
// simulator's registers, the refusals and questions of both, the requests the values go out in,
// the instrument's check of a restored set-up, and a line cut at each step of a restore.
#include "files/backup.h"
#include "files/restore.h"
#include "files/setup_file.h"
#include "files/setup_file_listing.h"
#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/orv_setup.h"
#include "setup/zun_setup.h"
#include "setup_file_test_support.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using Floats = std::map<int, float>;

const std::string kBackupFailedP = "Backup operation failed !\n";
const std::string kRestoreFailedF = "Restore operation failed !\n";

// The registers whose values differ, for a failure's output.
std::string Differences(const Floats& a, const Floats& b) {
    std::string text;
    for (const auto& [reg, value] : a) {
        const auto it = b.find(reg);
        if (it == b.end() || it->second != value)
            text += " " + std::to_string(reg) + ": " + std::to_string(value) + " vs " +
                    (it == b.end() ? std::string("none") : std::to_string(it->second));
    }
    return text;
}

class BackupRestoreTest : public test::SimLineFixture {
protected:
    BackupOutcome Backup(int typeIndex, int address, const std::string& path,
                         const std::string& info = "Tank 1") {
        CSetUpFile file(prompter);
        if (!path.empty())
            file.SetFileName(path);
        return RunBackup(comm, file, typeIndex, address, info, kNoOwner);
    }
    RestoreOutcome Restore(int typeIndex, int address, const std::string& path,
                           RestoreReport* report = nullptr) {
        CSetUpFile file(prompter);
        file.SetFileName(path);
        return RunRestore(comm, file, typeIndex, address, kNoOwner, report);
    }
    std::shared_ptr<sim::StandardInstrument> PlaceAny(const char* key, int address) {
        if (std::string(key) == "miv3")
            return bus.Add(address, sim::MakeMivInstrument(address));
        return Place(key, address);
    }
    // Every set-up parameter of the simulated instrument, by register, as the instrument
    // announces its groups: the floats of the value groups, each register of the text group.
    static Floats SetUp(const sim::StandardInstrument& instrument) {
        Floats values;
        const auto group = [&](int firstReg, int countReg) {
            const auto first = static_cast<int>(instrument.Float(firstReg));
            for (int k = 0; k < static_cast<int>(instrument.Float(countReg)); ++k)
                values[first + 2 * k] = instrument.Float(first + 2 * k);
        };
        group(40380, 40382);
        group(40384, 40386);
        group(40372, 40374);
        // A text as its characters: the padding after them (blanks or zeros) is no part of it.
        const auto firstString = static_cast<int>(instrument.Float(40376));
        for (int k = 0; k < static_cast<int>(instrument.Float(40378)); ++k) {
            std::string text;
            for (int r = 0; r < 6; ++r) {
                const std::uint16_t word = instrument.Register(firstString + 6 * k + r);
                text += {static_cast<char>(word >> 8), static_cast<char>(word & 0xFF)};
            }
            text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
            text.resize(12, '\0');
            for (int r = 0; r < 6; ++r)
                values[firstString + 6 * k + r] =
                    static_cast<float>(static_cast<unsigned char>(text[2 * r]) << 8 |
                                       static_cast<unsigned char>(text[2 * r + 1]));
        }
        return values;
    }
    static std::vector<int> AcceptedCoils(const sim::Instrument& instrument) {
        std::vector<int> coils;
        for (const auto& c : instrument.CoilWrites())
            if (c.accepted)
                coils.push_back(c.coil);
        return coils;
    }
    // The content of a section of the file, line ends included.
    static std::string Section(const std::string& bytes, const std::string& name) {
        const std::string header = "[" + name + "]\r\n";
        const auto from = bytes.find(header);
        if (from == std::string::npos)
            return "<missing>";
        const auto start = from + header.size();
        return bytes.substr(start, bytes.find("[End]\r\n", start) - start);
    }
    static void ReplaceSection(const std::string& path, const std::string& name,
                               const std::string& content) {
        std::string bytes = ReadBytes(path);
        const std::string header = "[" + name + "]\r\n";
        const auto start = bytes.find(header) + header.size();
        bytes.replace(start, bytes.find("[End]\r\n", start) - start, content);
        WriteBytes(path, bytes);
    }
    // Replaces the value of one value line (register TAB value ...) in the file.
    static void ReplaceValue(const std::string& path, int reg, const std::string& value) {
        std::string bytes = ReadBytes(path);
        const std::string key = "\n" + std::to_string(reg) + "\t";
        const auto at = bytes.find(key) + key.size();
        bytes.replace(at, bytes.find('\t', at) - at, value);
        WriteBytes(path, bytes);
    }
    // A line of the file's SET_UP section, by register.
    static std::string SetUpLine(const std::string& bytes, int reg) {
        const std::string section = Section(bytes, "SET_UP");
        const std::string key = std::to_string(reg) + "\t";
        const auto at = section.find(key);
        return at == std::string::npos ? "" : section.substr(at, section.find("\r\n", at) - at);
    }

    test::TempDir dir;
};

// ---- Round trip: back up, change the set-up in the instrument, restore, and every register is
// back. ORV 5P writes its slot 10 as "Not used" with value 0, so that register comes back as 0.

struct RoundTripRow {
    const char* key;
    int typeIndex;
    bool checks; // coil 105: every family but the ORV
    int notUsedSlot;
};

class RoundTripTest : public BackupRestoreTest,
                      public ::testing::WithParamInterface<RoundTripRow> {};

TEST_P(RoundTripTest, RestoresEveryRegisterOfTheBackup) {
    const RoundTripRow& row = GetParam();
    const auto inst = PlaceAny(row.key, 1);
    const std::string path = dir.File("unit.set");
    const Floats original = SetUp(*inst);
    ASSERT_GT(original.size(), 40U);

    ASSERT_EQ(Backup(row.typeIndex, 1, path), BackupOutcome::Done);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Backup operation successful !"});
    EXPECT_TRUE(inst->Writes().empty() && inst->CoilWrites().empty()) << "a backup only reads";

    // The viewer and the listing of pondix-cli read it without a complaint.
    std::string listing;
    EXPECT_EQ(ListSetUpFile(path, prompter, listing), SetUpFileResult::Ok);
    EXPECT_NE(listing.find("Tank 1"), std::string::npos);
    EXPECT_TRUE(TakeTexts().empty());

    // Change a normal parameter at each end of the group and a special one.
    const int first = inst->FirstNormalSetup();
    const int last = first + 2 * (static_cast<int>(inst->Float(40382)) - 1);
    inst->SetFloat(first + 2, original.at(first + 2) + 7.0F);
    inst->SetFloat(last, original.at(last) + 3.0F);
    if (original.count(inst->FirstSpecialSetup()) != 0)
        inst->SetFloat(inst->FirstSpecialSetup(), original.at(inst->FirstSpecialSetup()) + 1.5F);
    if (row.typeIndex == kTypeMiv3) {
        // A batch parameter and the first text parameter too.
        const auto firstBatch = static_cast<int>(inst->Float(40372));
        inst->SetFloat(firstBatch + 2, original.at(firstBatch + 2) + 1.0F);
        inst->SetRegister(44600, 0x5859);
    }
    inst->ClearLog();

    prompter.ExpectQuestion(PromptAnswer::Yes);
    RestoreReport report;
    ASSERT_EQ(Restore(row.typeIndex, 1, path, &report), RestoreOutcome::Done) << TakeTexts()[0];
    Floats expected = original;
    if (row.notUsedSlot >= 0)
        expected[first + 2 * row.notUsedSlot] = 0.0F;
    EXPECT_EQ(SetUp(*inst), expected) << Differences(SetUp(*inst), expected);
    EXPECT_EQ(inst->State(), sim::state::kNormal);
    const std::vector<int> coils =
        row.checks ? std::vector<int>{101, 105, 102} : std::vector<int>{101, 102};
    EXPECT_EQ(AcceptedCoils(*inst), coils);
    EXPECT_EQ(inst->CoilWrites().size(), coils.size());
    const int strings = static_cast<int>(inst->Float(40378));
    EXPECT_EQ(report.inFile, static_cast<int>(original.size()) - 5 * strings);
    EXPECT_EQ(report.restored, report.inFile);
    EXPECT_FALSE(report.warnings);
    ASSERT_FALSE(prompter.Prompts().empty());
    EXPECT_EQ(prompter.Prompts().back().icon, PromptIcon::Information);
    EXPECT_EQ(prompter.Prompts().back().text.rfind("Restore operation successful !\n\n", 0), 0U);
    // Each count stands after a tab, the boundary of the report's columns.
    EXPECT_NE(prompter.Prompts().back().text.find("No. of restored parameters:\t"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Families, RoundTripTest,
                         ::testing::Values(RoundTripRow{"orv3", kTypeOrv3, false, -1},
                                           RoundTripRow{"orv5p", kTypeOrv5P, false, 10},
                                           RoundTripRow{"zun3", kTypeZun3, true, -1},
                                           RoundTripRow{"miv3", kTypeMiv3, true, -1}),
                         [](const auto& p) { return std::string(p.param.key); });

// ---- Backup

struct BackupRefusalRow {
    const char* key;
    int dialogType;
    std::uint16_t state;
    BackupOutcome outcome;
    const char* message; // after "Backup operation failed !\n"; empty for a backup that is made
};

class BackupRefusalTest : public BackupRestoreTest,
                          public ::testing::WithParamInterface<BackupRefusalRow> {};

TEST_P(BackupRefusalTest, ChecksFamilyAndState) {
    const BackupRefusalRow& row = GetParam();
    Place(row.key, 1)->SetState(row.state);
    const std::string path = dir.File("b.orv");
    EXPECT_EQ(Backup(row.dialogType, 1, path), row.outcome);
    if (*row.message == '\0') {
        EXPECT_TRUE(std::filesystem::exists(path));
    } else {
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{kBackupFailedP + row.message});
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written after a refusal";
    }
}

// States 1 wait for start, 2 normal, 6 error pass; 3 local and 4 remote set-up do not. The ORV
// dialogs take their own type only.
INSTANTIATE_TEST_SUITE_P(
    Table, BackupRefusalTest,
    ::testing::Values(
        BackupRefusalRow{"orv3", kTypeOrv3, 1, BackupOutcome::Done, ""},
        BackupRefusalRow{"orv3", kTypeOrv3, 6, BackupOutcome::Done, ""},
        BackupRefusalRow{"zun3", kTypeZun3, 2, BackupOutcome::Done, ""},
        BackupRefusalRow{"orv3", kTypeOrv3, 3, BackupOutcome::Failed, "Instrument in wrong state"},
        BackupRefusalRow{"orv3", kTypeOrv3, 4, BackupOutcome::Failed, "Instrument in wrong state"},
        BackupRefusalRow{"orv3", kTypeOrv5P, 2, BackupOutcome::Failed,
                         "Connected instrument is NOT an ORV 5P"},
        BackupRefusalRow{"orv5p", kTypeOrv3, 2, BackupOutcome::Failed,
                         "Connected instrument is NOT an ORV 3"},
        BackupRefusalRow{"orv3", kTypeZun3, 2, BackupOutcome::Failed,
                         "Connected instrument is NOT a ZUN 3"}));

TEST_F(BackupRestoreTest, BackupFileHoldsTheSectionsAsWritten) {
    const auto orv = Place("orv3", 1);
    // A special parameter whose texts the instrument gives with a tab, a control character and
    // a leading "[".
    orv->SetSpecialGroup(132, {{"[Fl\tow", "t\x01h", 1, 12.5F, 0.0F, 1000.0F}});
    orv->SetFloat(orv->FirstNormalSetup() + 2 * orv_slot::kPassword, 42.0F);
    const std::string path = dir.File("tank.orv");
    // The optional information in the code page (W\xE4ge, \x80 the euro sign), a line cut after
    // 145 characters, not bytes of UTF-8.
    std::string longLine;
    for (int i = 0; i < 150; ++i)
        longLine += "\xC3\xA4";
    ASSERT_EQ(Backup(kTypeOrv3, 1, path, "Tank 1\nLine 2\r\nW\xC3\xA4ge \xE2\x82\xAC\n" + longLine),
              BackupOutcome::Done);
    const std::string bytes = ReadBytes(path);

    EXPECT_EQ(Section(bytes, "USER_INFO"), "Tank 1\r\nLine 2\r\nW\xE4ge \x80\r\n" +
                                               std::string(145, '\xE4') + "\r\n\r\n\r\n\r\n\r\n");
    const std::string ident = Section(bytes, "INSTR_ID");
    EXPECT_EQ(std::count(ident.begin(), ident.end(), '\n'), 15) << ident;
    EXPECT_NE(ident.find("40200\t2001.000000\tInstrument type:\tORV 3 \r\n"), std::string::npos);
    EXPECT_NE(ident.find("40372\t0.000000\tFirst batch set-up reg:\t0 \r\n"), std::string::npos);
    EXPECT_NE(ident.find("40382\t46.000000\tNumber of normal set-up:\t46 \r\n"), std::string::npos);
    const std::string setUp = Section(bytes, "SET_UP");
    EXPECT_EQ(std::count(setUp.begin(), setUp.end(), '\n'), 47);
    // The password keeps its value (restore needs it) and shows it masked.
    const std::string password =
        SetUpLine(bytes, orv->FirstNormalSetup() + 2 * orv_slot::kPassword);
    EXPECT_NE(password.find("\t42.000000\t"), std::string::npos) << password;
    EXPECT_NE(password.find("\t**** "), std::string::npos) << password;
    EXPECT_EQ(password.find("0042"), std::string::npos) << password;
    EXPECT_EQ(SetUpLine(bytes, orv->FirstSpecialSetup()), "41132\t12.500000\t(Fl ow\t12.5 t h");
    EXPECT_EQ(bytes.find("[STR_SET_UP]"), std::string::npos);
    EXPECT_EQ(bytes.rfind("[FILE_OK]\r\n"), bytes.size() - 40) << "the time line and [End] last";
    std::string listing;
    EXPECT_EQ(ListSetUpFile(path, prompter, listing), SetUpFileResult::Ok);
}

TEST_F(BackupRestoreTest, BackupRefusesBeforeWritingAnything) {
    Place("orv3", 1);
    Place("pel3", 5);
    EXPECT_EQ(Backup(kTypeOrv3, 1, ""), BackupOutcome::NoFile);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{kBackupFailedP + "No file selected !"});

    const std::string path = dir.File("x.orv");
    EXPECT_EQ(Backup(kTypeOrv3, 1, path, "ok\n[USER_INFO]"), BackupOutcome::BadUserText);
    EXPECT_EQ(TakeTexts(),
              std::vector<std::string>{kBackupFailedP + LoadString(str::kUserTextBracket)});
    EXPECT_FALSE(std::filesystem::exists(path));
    // The file is in the instruments' code page, which has no byte for this character.
    EXPECT_EQ(Backup(kTypeOrv3, 1, path, "ok\nSilo \xE6\x97\xA5"), BackupOutcome::BadUserText);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{
                               kBackupFailedP + "The character \"\xE6\x97\xA5\" cannot be stored "
                                                "in a set-up file."});
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_EQ(Backup(kTypePel3, 5, path), BackupOutcome::NotImplemented);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, "PEL 3 not implemented yet !!!");
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::None);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BackupRestoreTest, MivTextsThatAFileCannotKeepAndFilesWithoutTexts) {
    const auto miv = PlaceAny("miv3", 3);
    const std::string path = dir.File("m.miv");
    ASSERT_EQ(Backup(kTypeMiv3, 3, path), BackupOutcome::Done);
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("[STR_SET_UP]\r\n44600\tFilling\t"), std::string::npos);
    const std::string strings = Section(bytes, "STR_SET_UP");
    EXPECT_EQ(std::count(strings.begin(), strings.end(), '\n'), 16);

    // A text holding a tab would be misread by every reader: the backup fails and writes nothing.
    miv->SetRegister(44606, static_cast<std::uint16_t>('D' << 8 | '\t'));
    const std::string tabbed = dir.File("t.miv");
    EXPECT_EQ(Backup(kTypeMiv3, 3, tabbed), BackupOutcome::Failed);
    ASSERT_FALSE(TakeTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(tabbed));

    // Without its text section the file restores the values, with warnings; the texts stay.
    ReplaceSection(path, "STR_SET_UP", "");
    std::string noStrings = ReadBytes(path);
    noStrings.erase(noStrings.find("[STR_SET_UP]"),
                    std::string("[STR_SET_UP]\r\n[End]\r\n").size());
    WriteBytes(path, noStrings);
    TakeTexts();
    prompter.ExpectQuestion(PromptAnswer::Yes);
    RestoreReport report;
    EXPECT_EQ(Restore(kTypeMiv3, 3, path, &report), RestoreOutcome::Done);
    EXPECT_TRUE(report.warnings);
    EXPECT_EQ(report.inInstrument - report.inFile, 16);
    EXPECT_EQ(report.restored, report.inFile);
    EXPECT_EQ(prompter.Prompts().back().icon, PromptIcon::Warning);
    EXPECT_EQ(miv->Register(44606), static_cast<std::uint16_t>('D' << 8 | '\t'));
}

// ---- Restore: questions. Whatever the question, No sends nothing after the identification.

TEST_F(BackupRestoreTest, NoToAnyQuestionSendsNothing) {
    struct Row {
        const char* name;
        const char* backupKey; // the file is a backup of this type ...
        int fileType;
        const char* restoreKey; // ... restored into this one
        int dialogType;
        std::function<void(sim::StandardInstrument&, const std::string& path)> change;
        std::vector<std::string> questions; // the last one is answered No
    };
    const std::string q10520 = LoadString(str::kRestoreQuestion) + " 1 ?";
    const std::vector<Row> rows = {
        {"first question", "orv3", kTypeOrv3, "orv3", kTypeOrv3, {}, {q10520}},
        {"ORV 3 file into an ORV 5P",
         "orv3",
         kTypeOrv3,
         "orv5p",
         kTypeOrv5P,
         {},
         {q10520, LoadString(10697)}},
        {"set-up version",
         "orv3",
         kTypeOrv3,
         "orv3",
         kTypeOrv3,
         [](sim::StandardInstrument& i, const std::string&) { i.AnnounceSetup(99.0F, 46); },
         {q10520, LoadString(str::kSetUpVersionMismatch)}},
        {"file with specials, instrument without",
         "orv3",
         kTypeOrv3,
         "orv3",
         kTypeOrv3,
         [](sim::StandardInstrument& i, const std::string&) { i.SetSpecialGroup(132, {}); },
         {q10520, LoadString(str::kSetUpFileMismatch)}},
        {"program version with specials",
         "orv3",
         kTypeOrv3,
         "orv3",
         kTypeOrv3,
         [](sim::StandardInstrument&, const std::string& path) {
             ReplaceValue(path, 40204, "1.080000");
         },
         {q10520, LoadString(str::kSetUpFileMismatch)}},
        {"communication parameters",
         "orv3",
         kTypeOrv3,
         "orv3",
         kTypeOrv3,
         [](sim::StandardInstrument& i, const std::string&) {
             i.SetFloat(i.FirstNormalSetup() + 2 * orv_slot::kInstrumentAddress, 7.0F);
         },
         {q10520, LoadString(str::kCommParametersChange) + "\n\n   Instrument address: 7 -> 1\n\n" +
                      LoadString(str::kCommParametersQuestion)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.File("q.orv");
        bus.Remove(1);
        Place(row.backupKey, 1);
        ASSERT_EQ(Backup(row.fileType, 1, path), BackupOutcome::Done);
        bus.Remove(1);
        const auto inst = Place(row.restoreKey, 1);
        if (row.change)
            row.change(*inst, path);
        const Floats before = SetUp(*inst);
        inst->ClearLog();
        TakeTexts();
        for (std::size_t k = 0; k + 1 < row.questions.size(); ++k)
            prompter.ExpectQuestion(PromptAnswer::Yes);
        prompter.ExpectQuestion(PromptAnswer::No);
        EXPECT_EQ(Restore(row.dialogType, 1, path), RestoreOutcome::NotDone);
        EXPECT_EQ(prompter.Prompts().back().defaultNo,
                  std::string(row.name) == "communication parameters")
            << "only moving the instrument off the line defaults to No";
        EXPECT_EQ(TakeTexts(), row.questions);
        EXPECT_TRUE(inst->Writes().empty());
        EXPECT_TRUE(inst->CoilWrites().empty());
        EXPECT_EQ(SetUp(*inst), before);
        if (row.questions.size() == 1) {
            EXPECT_TRUE(inst->Reads().empty()) << "not even identified";
        }
    }
}

TEST_F(BackupRestoreTest, ProgramIsComparedOnlyWhenTheFileHasSpecials) {
    // Same set-up version, neither with special parameters, another program version: the only
    // question is the first one.
    const auto orv = Place("orv3", 1);
    orv->SetSpecialGroup(132, {});
    const std::string path = dir.File("p.orv");
    ASSERT_EQ(Backup(kTypeOrv3, 1, path), BackupOutcome::Done);
    ReplaceValue(path, 40204, "9.990000");
    TakeTexts();
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(Restore(kTypeOrv3, 1, path), RestoreOutcome::Done);
    EXPECT_EQ(AcceptedCoils(*orv), (std::vector<int>{101, 102}));

    // ORV 3 file into an ORV 5P: 10697, then (the file has specials, the ORV 5P none) 10637.
    const auto orv5 = Place("orv5p", 2);
    Place("orv3", 3);
    const std::string orv3File = dir.File("o3.orv");
    ASSERT_EQ(Backup(kTypeOrv3, 3, orv3File), BackupOutcome::Done);
    for (int k = 0; k < 3; ++k)
        prompter.ExpectQuestion(PromptAnswer::Yes);
    // The ORV 3's address parameter (3) would move the ORV 5P: the communication question too.
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(Restore(kTypeOrv5P, 2, orv3File), RestoreOutcome::Done);
    EXPECT_EQ(orv5->Float(orv5->FirstNormalSetup() + 2 * orv_slot::kInstrumentAddress), 3.0F);
}

// ---- Restore: what the file may hold.

TEST_F(BackupRestoreTest, FileLinesAreCheckedBeforeAnythingIsSent) {
    const auto orv = Place("orv3", 1);
    const std::string path = dir.File("l.orv");
    ASSERT_EQ(Backup(kTypeOrv3, 1, path), BackupOutcome::Done);
    const std::string setUp = Section(ReadBytes(path), "SET_UP");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < setUp.size();) {
        const auto end = setUp.find("\r\n", at) + 2;
        lines.push_back(setUp.substr(at, end - at));
        at = end;
    }
    auto repeated = [&](std::size_t n) {
        std::string text;
        for (std::size_t k = 0; k < n; ++k)
            text += lines[k % lines.size()];
        return text;
    };
    const std::string notValid = kRestoreFailedF + "Selected file is not a valid set-up file";
    struct Row {
        const char* name;
        std::string setUp;
        RestoreOutcome outcome;
    };
    const std::vector<Row> rows = {
        {"odd register", "41001\t1.000000\tX:\t1 \r\n", RestoreOutcome::Failed},
        {"below 41000", "40998\t1.000000\tX:\t1 \r\n", RestoreOutcome::Failed},
        {"above 41798", "41800\t1.000000\tX:\t1 \r\n", RestoreOutcome::Failed},
        {"501 lines", repeated(501), RestoreOutcome::Failed},
        {"500 lines", repeated(500), RestoreOutcome::Done},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Backup(kTypeOrv3, 1, path), BackupOutcome::Done);
        ReplaceSection(path, "SET_UP", row.setUp);
        orv->ClearLog();
        TakeTexts();
        prompter.ExpectQuestion(PromptAnswer::Yes);
        EXPECT_EQ(Restore(kTypeOrv3, 1, path), row.outcome);
        const auto texts = TakeTexts();
        if (row.outcome == RestoreOutcome::Failed) {
            EXPECT_EQ(texts.back(), notValid);
            EXPECT_TRUE(orv->CoilWrites().empty());
        } else {
            EXPECT_EQ(texts.back().rfind("Restore operation compleated with WARNINGS !\n\n"
                                         "No. of parameters in file :\t 500\n"
                                         "No. of parameters in instr :\t  49\n",
                                         0),
                      0U)
                << texts.back();
        }
    }
}

// ---- Restore: the requests the values go out in.

TEST_F(BackupRestoreTest, ValuesGoOutInTheFewestRequests) {
    auto area = std::make_shared<sim::Instrument>();
    area->DefineArea(41000, 400, true);
    bus.Add(9, area);
    auto run = [&](std::vector<int> regs, int low, int high) {
        std::vector<RestoreValue> values;
        for (const int r : regs)
            values.push_back({static_cast<unsigned>(r), static_cast<float>(r - 41000)});
        area->ClearLog();
        int written = 0;
        EXPECT_TRUE(WriteValueRange(comm, 9, values, low, high, kNoOwner, written));
        std::vector<std::pair<int, int>> requests; // first register, floats
        for (const auto& w : area->Writes())
            requests.emplace_back(w.reg, static_cast<int>(w.values.size() / 2));
        return std::make_pair(requests, written);
    };
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ(run({41000, 41002, 41006}, 41000, 41798),
              std::make_pair(R{{41000, 2}, {41006, 1}}, 3));
    std::vector<int> run120;
    for (int k = 0; k < 120; ++k)
        run120.push_back(41000 + 2 * k);
    EXPECT_EQ(run(run120, 41000, 41798),
              std::make_pair(R{{41000, 50}, {41100, 50}, {41200, 20}}, 120));
    // An entry outside the range leaves the run open; entries outside are never written.
    EXPECT_EQ(run({41000, 41500, 41002, 41700}, 41000, 41100), std::make_pair(R{{41000, 2}}, 2));
    EXPECT_EQ(area->Float(41002), 2.0F);
}

// ---- Restore: the instrument's check (coil 105) and its refusals.

TEST_F(BackupRestoreTest, CheckThatSetDefaultsEndsWithTheNote) {
    const auto zun = Place("zun3", 1);
    const std::string path = dir.File("z.zun");
    ASSERT_EQ(Backup(kTypeZun3, 1, path), BackupOutcome::Done);
    struct Row {
        std::uint16_t check;
        bool note;
    };
    // 166: some parameters were set to their defaults; any other refusal is taken silently.
    for (const Row row : {Row{166, true}, Row{105, false}}) {
        zun->SetCheckResult(row.check);
        TakeTexts();
        prompter.ExpectQuestion(PromptAnswer::Yes);
        RestoreReport report;
        EXPECT_EQ(Restore(kTypeZun3, 1, path, &report), RestoreOutcome::Done)
            << prompter.Texts().back();
        const Prompt& last = prompter.Prompts().back();
        EXPECT_EQ(report.restored, report.inFile);
        EXPECT_EQ(report.inFile, report.inInstrument);
        EXPECT_EQ(last.icon, row.note ? PromptIcon::Warning : PromptIcon::Information);
        const std::string note = "\n\nNOTE! Some parameters is set to the default value !";
        EXPECT_EQ(last.text.size() > note.size() &&
                      last.text.compare(last.text.size() - note.size(), note.size(), note) == 0,
                  row.note)
            << last.text;
        EXPECT_EQ(zun->State(), sim::state::kNormal);
    }
}

TEST_F(BackupRestoreTest, RefusedSaveGivesThePreviousSetUpBack) {
    const auto zun = Place("zun3", 1);
    const std::string path = dir.File("z.zun");
    ASSERT_EQ(Backup(kTypeZun3, 1, path), BackupOutcome::Done);
    zun->SetFloat(zun->FirstNormalSetup() + 2, 77.0F);
    const Floats before = SetUp(*zun);
    zun->RefuseSave(41004);
    TakeTexts();
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(Restore(kTypeZun3, 1, path), RestoreOutcome::Failed);
    const auto texts = TakeTexts();
    ASSERT_GE(texts.size(), 3U);
    EXPECT_EQ(texts.back(), kRestoreFailedF + "(Previous set-up will be reconstructed)");
    EXPECT_EQ(texts[texts.size() - 2].rfind(kRestoreFailedF, 0), 0U) << "the refusal's reason";
    EXPECT_EQ(SetUp(*zun), before);
    EXPECT_EQ(AcceptedCoils(*zun), (std::vector<int>{101, 105, 103}));
}

// ---- Restore: the line cut at each step. The ZUN restore goes: identification (2 requests),
// the five communication parameters (5), the state (1), coil 101, the normal group (50 + 3
// values, 2 requests), the special group (1), coil 105, coil 102.

TEST_F(BackupRestoreTest, LineCutAtAnyStepLeavesTheSetUpAsItWas) {
    struct Row {
        const char* name;
        int after; // requests before the cut
        int lost;  // requests lost; the line is whole again after them (kForever: not)
        std::string message;
        std::vector<int> coils; // accepted
    };
    const std::string back = kRestoreFailedF + "(Previous set-up will be reconstructed)";
    const std::vector<Row> rows = {
        {"at the state", 7, 4, kRestoreFailedF + "Communication error !", {}},
        {"at coil 101", 8, 4, kRestoreFailedF + "Communication error !", {}},
        {"after some value writes", 10, 4, back, {101, 103}},
        {"at the special group", 11, 4, back, {101, 103}},
        {"at coil 105", 12, 4, back, {101, 103}},
        {"at coil 102", 13, 4, back, {101, 105, 103}},
        {"at coil 102, the line stays cut",
         13,
         sim::Bus::kForever,
         kRestoreFailedF + LoadString(str::kRestoreStateNotLeft),
         {101, 105}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bus.Remove(1);
        const auto zun = Place("zun3", 1);
        const std::string path = dir.File("cut.zun");
        ASSERT_EQ(Backup(kTypeZun3, 1, path), BackupOutcome::Done);
        // The set-up the restore would replace.
        const int first = zun->FirstNormalSetup();
        zun->SetFloat(first + 2, 12.0F);
        zun->SetFloat(first + 2 * 52, 3.5F);
        zun->SetFloat(zun->FirstSpecialSetup() + 2, 44.0F);
        const Floats before = SetUp(*zun);
        zun->ClearLog();
        TakeTexts();

        bus.CutLine(row.after, row.lost);
        prompter.ExpectQuestion(PromptAnswer::Yes);    // restore?
        prompter.ExpectQuestion(PromptAnswer::Cancel); // the lost request: Retry/Cancel
        EXPECT_EQ(Restore(kTypeZun3, 1, path), RestoreOutcome::Failed);
        bus.MendLine();
        const auto texts = TakeTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), row.message);
        EXPECT_EQ(AcceptedCoils(*zun), row.coils);
        if (row.lost == sim::Bus::kForever) {
            // The instrument still holds the working copy; leaving without saving gives the
            // previous set-up back.
            EXPECT_EQ(zun->State(), sim::state::kRemoteRestore);
            ASSERT_EQ(comm.WriteCoil(1, 103, true, Exchange::Silent()), kModbusOk);
        }
        EXPECT_EQ(zun->State(), sim::state::kNormal);
        EXPECT_EQ(SetUp(*zun), before);
    }
}

// A restore cut off for good leaves the instrument in its restore state with part of the file.
// The next restore does not try to enter that state again (the instrument would refuse with
// err. 130): it sends the instrument back to its previous set-up and says so; the one after
// that restores the file.
TEST_F(BackupRestoreTest, RestoreAfterOneCutOffSaysThePreviousSetUpIsBack) {
    const auto zun = Place("zun3", 1);
    const std::string path = dir.File("again.zun");
    ASSERT_EQ(Backup(kTypeZun3, 1, path), BackupOutcome::Done);
    const Floats fileSetUp = SetUp(*zun);
    zun->SetFloat(zun->FirstNormalSetup() + 2, 12.0F);
    zun->SetFloat(zun->FirstSpecialSetup() + 2, 44.0F);
    const Floats before = SetUp(*zun);
    TakeTexts();

    // The normal group's first request goes out, then the line is gone for the rest of the run.
    bus.CutLine(10, sim::Bus::kForever);
    prompter.ExpectQuestion(PromptAnswer::Yes);
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    EXPECT_EQ(Restore(kTypeZun3, 1, path), RestoreOutcome::Failed);
    bus.MendLine();
    ASSERT_EQ(zun->State(), sim::state::kRemoteRestore);
    TakeTexts();
    zun->ClearLog();

    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(Restore(kTypeZun3, 1, path), RestoreOutcome::Failed);
    const auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 2U) << "the question, then the one message";
    EXPECT_EQ(texts[1], kRestoreFailedF +
                            "The instrument was still in the restore state of an earlier restore; "
                            "it has returned to its previous set-up. Start the restore again.");
    EXPECT_EQ(AcceptedCoils(*zun), std::vector<int>{103});
    EXPECT_EQ(zun->CoilWrites().size(), 1U) << "no attempt to enter the restore state";
    EXPECT_EQ(zun->State(), sim::state::kNormal);
    EXPECT_EQ(SetUp(*zun), before);

    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(Restore(kTypeZun3, 1, path), RestoreOutcome::Done);
    EXPECT_EQ(SetUp(*zun), fileSetUp);
}

} // namespace
} // namespace pondix
