// A set-up file edited without the instrument, for every family that has set-up files: a backup
// changed with pondix-cli edit (a choice, a number and the MIV's text), listed, restored into the
// simulated instrument and then equal to it; a save that changes nothing writes the file again
// with only the information line added; refused labels and values and broken files change
// nothing.
#include "cli/cli_commands.h"
#include "files/setup_file.h"
#include "files/setup_file_edit.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup_file_edit_support.h"
#include "sim/miv_instrument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::EditedFamily;
using test::LinesOf;
using test::LinesWith;

// A fixed time for the "Edited" line.
constexpr std::time_t kEditTime = 1'800'000'000;

class SetUpFileEditing : public test::EditedBackupFixture,
                         public ::testing::WithParamInterface<EditedFamily> {
protected:
    void SetUp() override {
        test::EditedBackupFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Backup(GetParam()));
    }
};

TEST_P(SetUpFileEditing, EditedFileIsListedRestoredAndThenEqualToTheInstrument) {
    const EditedFamily& family = GetParam();
    const int startModeReg = SlotRegister(family.startModeSlot);
    // Start mode: 0 Command, 1 Auto (the tables' choice texts 14140-14141).
    const int startMode = instrument->Float(startModeReg) == 0.0F ? 1 : 0;
    const std::string startText = LoadString(14140 + startMode);
    std::vector<std::string> args = {"edit",          path,    "--set",
                                     "capacity=2345", "--set", "Start mode:=" + startText};
    if (family.mivInstrument)
        args.insert(args.end(), {"--set", "1: Activity name=Mixing"});

    // A dry run says what would change and leaves the file as it is.
    args.push_back("--dry-run");
    ASSERT_EQ(Run(args), kCliOk) << err.str();
    EXPECT_NE(out.str().find("Capacity:\t"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(" -> 2345"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Start mode:\t"), std::string::npos) << out.str();
    EXPECT_EQ(test::ReadBytes(path), original);
    args.pop_back();

    ASSERT_EQ(Run(args), kCliOk) << err.str();
    EXPECT_EQ(test::ReadBytes(path + ".bak"), original) << "the safety copy";
    ASSERT_EQ(Run({"view", path}), kCliOk) << err.str();
    EXPECT_NE(LinesWith(out.str(), "Capacity:").find("2345"), std::string::npos) << out.str();
    EXPECT_NE(LinesWith(out.str(), "Start mode:").find(startText), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Edited "), std::string::npos) << out.str();
    if (family.mivInstrument) {
        EXPECT_NE(LinesWith(out.str(), "1: Activity name:").find("Mixing"), std::string::npos)
            << out.str();
    }

    ASSERT_EQ(Run({"diff", path, "--address", std::to_string(kAddress)}), 1);
    ExpectRestoredAndEqual(family, startMode);
}

// A save without a change writes the file as it was, but for the information line; a changed
// number rewrites its own line alone.
TEST_P(SetUpFileEditing, SaveKeepsEveryLineTheEditDidNotChange) {
    CSetUpFile file(prompter);
    file.SetFileName(path);
    const std::unique_ptr<SetUpFileEdit> edit = SetUpFileEdit::Open(comm, file, kNoOwner);
    ASSERT_NE(edit, nullptr) << ::testing::PrintToString(prompter.Texts());
    EXPECT_FALSE(edit->Changed());
    ASSERT_TRUE(edit->Save(file, kEditTime, kNoOwner));
    const std::string edited = "Edited " + SetUpFileTimeStamp(kEditTime);
    std::string expected = original;
    const std::string info = "[USER_INFO]\r\nTank 1\r\n\r\n";
    ASSERT_NE(expected.find(info), std::string::npos);
    expected.replace(expected.find(info), info.size(),
                     "[USER_INFO]\r\nTank 1\r\n" + edited + "\r\n");
    EXPECT_EQ(test::ReadBytes(path), expected);
    EXPECT_EQ(test::ReadBytes(path + ".bak"), original);

    // A second save keeps one "Edited" line.
    ASSERT_TRUE(edit->Save(file, kEditTime + 60, kNoOwner));
    const std::string again = test::ReadBytes(path);
    EXPECT_EQ(again.find(edited), std::string::npos);
    EXPECT_NE(again.find("Edited " + SetUpFileTimeStamp(kEditTime + 60)), std::string::npos);

    const std::vector<SlotKey> capacity = edit->SlotsLabelled("Capacity");
    ASSERT_EQ(capacity.size(), 1U);
    ASSERT_TRUE(SetSlotFromText(edit->Model(), capacity[0], "1234", prompter, kNoOwner));
    ASSERT_EQ(edit->Changes().size(), 1U);
    ASSERT_TRUE(edit->Save(file, kEditTime + 60, kNoOwner));
    const std::vector<std::string> before = LinesOf(again);
    const std::vector<std::string> after = LinesOf(test::ReadBytes(path));
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            changed.push_back(after[i]);
    }
    ASSERT_EQ(changed.size(), 1U) << ::testing::PrintToString(changed);
    EXPECT_EQ(changed[0].rfind(std::to_string(SlotRegister(GetParam().capacitySlot)) +
                                   "\t1234.000000\tCapacity:\t1234",
                               0),
              0U)
        << changed[0];
}

// Every refusal (of the command line, a label or a value) is status 2 and leaves the file as it
// was, without a safety copy; a file that cannot be read is status 1 with the reader's message.
TEST_P(SetUpFileEditing, RefusedChangesAndBrokenFilesChangeNothing) {
    const struct {
        std::vector<std::string> sets;
        const char* message; // a part of the refusal
    } refusals[] = {
        {{"Start mode=Sideways"}, "\"Sideways\""},
        {{"Start mode=2"}, "\"2\""},
        {{"Capacity=12x"}, "Illegal character in entered value."},
        {{"Capacity=123456789"}, "Entered value out of range."},
        {{"Capacity=1", "No such thing=1"}, "\"No such thing\""},
        {{"Capacity 1"}, "LABEL=VALUE"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.sets.back());
        std::vector<std::string> args = {"edit", path};
        for (const std::string& set : refusal.sets)
            args.insert(args.end(), {"--set", set});
        EXPECT_EQ(Run(args), kCliUsage);
        EXPECT_NE(err.str().find(refusal.message), std::string::npos) << err.str();
        EXPECT_EQ(test::ReadBytes(path), original);
        EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    }
    EXPECT_EQ(Run({"edit", path}), kCliUsage);
    EXPECT_EQ(Run({"view", path, "--set", "Capacity=1"}), kCliUsage);

    // A label that two lines carry names both, by register.
    std::string twice = original;
    const std::size_t start = twice.find("\r\n" + std::to_string(SlotRegister(0)) + "\t");
    ASSERT_NE(start, std::string::npos);
    const std::size_t labelAt = twice.find('\t', twice.find('\t', start + 2) + 1) + 1;
    twice.replace(labelAt, twice.find('\t', labelAt) - labelAt, "Capacity:");
    test::WriteBytes(path, twice);
    EXPECT_EQ(Run({"edit", path, "--set", "Capacity=1"}), kCliUsage);
    EXPECT_NE(err.str().find(std::to_string(SlotRegister(0)) + "  Capacity:"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find(std::to_string(SlotRegister(GetParam().capacitySlot)) + "  Capacity:"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(test::ReadBytes(path), twice);

    // A file cut off before FILE_OK, and one that is not there.
    const std::string broken = original.substr(0, original.find("[FILE_OK]"));
    test::WriteBytes(path, broken);
    EXPECT_EQ(Run({"edit", path, "--set", "Capacity=1"}), kCliFailed);
    EXPECT_NE(err.str().find(LoadString(str::kNotValidSetUpFile)), std::string::npos) << err.str();
    EXPECT_EQ(test::ReadBytes(path), broken);
    const std::string missing = dir.File("missing.set");
    EXPECT_EQ(Run({"edit", missing, "--set", "Capacity=1"}), kCliFailed);
    EXPECT_NE(err.str().find(missing), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The MIV's texts: at most twelve characters, each of the code page.
class SetUpFileTextEdits : public test::SimLineFixture {};

TEST_F(SetUpFileTextEdits, TextsLongerThanTwelveOrOutsideTheCodePageAreRefused) {
    CMivSetup model(comm);
    const SlotKey name{SlotGroup::String, 0};
    model.SetText(name, "Fill tank");
    EXPECT_FALSE(SetSlotFromText(model, name, "Thirteen char", prompter, kNoOwner));
    EXPECT_FALSE(SetSlotFromText(model, name, "Tank \u2713", prompter, kNoOwner));
    EXPECT_EQ(model.GetValueText(name), "Fill tank");
    EXPECT_EQ(prompter.Texts().size(), 2U);
    EXPECT_TRUE(SetSlotFromText(model, name, "Caf\u00e9 twelve", prompter, kNoOwner));
    EXPECT_EQ(model.GetValueText(name), "Caf\u00e9 twelve");
}

INSTANTIATE_TEST_SUITE_P(Families, SetUpFileEditing, ::testing::ValuesIn(test::kEditedFamilies),
                         [](const ::testing::TestParamInfo<EditedFamily>& family) {
                             return family.param.name;
                         });

} // namespace
} // namespace pondix
