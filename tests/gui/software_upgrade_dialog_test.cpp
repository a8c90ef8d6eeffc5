// The software upgrade dialog offscreen on the simulated line: its controls, the file and the
// instrument's information, an upgrade run in the procedure dialog, and the main window's command
// that opens it.
#include "../core/setup_file_test_support.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "sim_upgrade_fixture.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/software_upgrade_dialog.h"
#include "widgets/procedure_dialog.h"

#include "frame_fixture.h"
#include "modal_helper.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace pondix {
namespace {

// Each test starts with a simulated ORV 3 at address 1, the demo boot-loader keys in settings, and
// the program image written to a hex file in a temporary folder. The dialog is shown and active,
// and its backups go to a "backups" subfolder.
class SoftwareUpgradeDialogTest : public test::SimUpgradeFixture {
protected:
    void SetUp() override {
        // The base fixture runs first, because Place, settings and comm all come from it.
        SimUpgradeFixture::SetUp();
        orv = Place("orv3", 1);
        PutDemoBootLoaderKeys(settings);
        image = test::Orv3ProgramImage();
        imagePath = dir.File("orv3-108.hex");
        test::WriteBytes(imagePath, std::string(image.begin(), image.end()));
        dialog.SetBackupFolder(dir.File("backups"));
        dialog.show();
        dialog.activateWindow();
        // The later focus checks depend on an active window, so the test stops here if the window
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QString Text(int id) {
        // Ids that are not line edits are taken to be QPlainTextEdit controls. The result is
        // dereferenced without a check, so the id must name one of the two.
        if (auto* edit = FindControl<QLineEdit>(&dialog, id))
            return edit->text();
        return FindControl<QPlainTextEdit>(&dialog, id)->toPlainText();
    }
    void Click(int id) { QTest::mouseClick(FindControl<QPushButton>(&dialog, id), Qt::LeftButton); }
    void TypeAddress(const QString& address) {
        // Selecting all first makes the typed keys replace the text: typing "1" over the default
        // "247" leaves "1", not "2471".
        auto* field = FindControl<QLineEdit>(&dialog, 1036);
        field->selectAll();
        QTest::keyClicks(field, address);
    }
    void SelectTheFile() {
        // The queued path answers the file prompt that button 1017 raises, so the click loads the
        // image file.
        prompter.ExpectFileChoice(imagePath);
        Click(1017);
    }
    // Steps the procedure dialog to its end, the waits passing on the virtual clock that is the
    // simulated instruments' time too.
    void RunToItsEnd(CProcedureDialog* progress) {
        // Each round advances the clock before Tick so that pending waits have passed when the
        // step runs. The loop stops as soon as Running turns false, whether the procedure finished
        // or failed.
        while (progress->Running()) {
            clock.Advance(3'000'000);
            progress->Tick();
        }
    }

    // The instrument that the upgrade targets and whose flash FlashHolds inspects.
    std::shared_ptr<sim::StandardInstrument> orv;
    // The same bytes written to imagePath, kept for comparison with the instrument's flash after
    // the upgrade.
    sim::Bytes image;
    test::TempDir dir;
    std::string imagePath;
    // Built with the base fixture's comm and settings when the fixture is constructed, which
    // happens before SetUp shows it.
    CSoftwareUpgradeDialog dialog{comm, settings};
};

TEST_F(SoftwareUpgradeDialogTest, FileAndInstrumentInformation) {
    for (const int id : {1062, 1017, 1160, 1161, 1162, 1036, 1003, 1063, 2})
        EXPECT_NE(dialog.findChild<QWidget*>(ControlName(id)), nullptr) << id;
    // The address field starts at 247, the top of the accepted range.
    EXPECT_EQ(Text(1036), "247");
    EXPECT_TRUE(FindControl<QLineEdit>(&dialog, 1062)->isReadOnly());

    SelectTheFile();
    // Loading the file fills 1062 with its path and 1160 with the file's information, and moves
    // focus to 1063.
    EXPECT_EQ(Text(1062).toStdString(), imagePath);
    EXPECT_TRUE(Text(1160).startsWith("Instrument type: ORV 3 (32Kb)\nApplication program: "
                                      "ORV3-108 (V1.08, 01.06.24, Chk="))
        << Text(1160).toStdString();
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, 1063)->hasFocus());

    TypeAddress("1");
    // Reading address 1 fills 1161 from the simulated instrument, which still reports the older
    // program.
    Click(1162);
    EXPECT_TRUE(Text(1161).startsWith("Instrument type: ORV 3 (512Kb)\nApplication program: "
                                      "ORV3-107"))
        << Text(1161).toStdString();
    // Another address: the information is no longer the instrument's.
    TypeAddress("2");
    EXPECT_EQ(Text(1161), "");
    EXPECT_TRUE(prompter.Prompts().empty());

    // Choosing a file that does not exist clears both file fields and puts focus back on 1017.
    prompter.ExpectFileChoice(dir.File("missing.bin"));
    Click(1017);
    EXPECT_EQ(Text(1062), "");
    EXPECT_EQ(Text(1160), "");
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, 1017)->hasFocus());
}

TEST_F(SoftwareUpgradeDialogTest, UpgradeRunsInTheProcedureDialogToItsMessage) {
    SelectTheFile();
    TypeAddress("1");
    // Answers the confirmation question, the first of the three prompts counted below.
    prompter.ExpectQuestion(PromptAnswer::Yes);
    bool shown = false;
    test::OnNextModal<CProcedureDialog>([&](CProcedureDialog* progress) {
        shown = true;
        EXPECT_EQ(progress->windowTitle().toStdString(), LoadString(str::kUpgradeCaption));
        EXPECT_TRUE(Text(1161).startsWith("Instrument type: ORV 3 (512Kb)"));
        progress->reject();
        EXPECT_TRUE(progress->Running()) << "an upgrade cannot be cancelled";
        RunToItsEnd(progress);
        EXPECT_EQ(progress->End(), ProcedureEnd::Done);
    });
    Click(1063);
    EXPECT_TRUE(shown);
    // The question, the backup's message, the outcome.
    ASSERT_EQ(prompter.Prompts().size(), 3U) << ::testing::PrintToString(prompter.Texts());
    EXPECT_EQ(prompter.Prompts()[1].text, LoadString(str::kBackupSucceeded));
    EXPECT_EQ(prompter.Prompts()[2].text, "Software upgrade operation successful !");
    // The outcome message is owned by the upgrade dialog itself, not by the procedure dialog.
    EXPECT_EQ(prompter.Prompts()[2].owner, ToOwnerHandle(&dialog));
    // After the upgrade, 1161 stays blank until the instrument is read again with 1162.
    EXPECT_EQ(Text(1161), "");
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));

    Click(1162);
    EXPECT_TRUE(Text(1161).contains("Application program: ORV3-108 (V1.08, 01.06.24"))
        << Text(1161).toStdString();

    // The set-up was backed up into a time-stamped file before the upgrade; it compares equal.
    const std::string backup = dialog.Upgrade().lastBackup;
    // rfind with position 0 is a starts-with test. The path must begin with the backups folder and
    // "ORV3_1_", and the time stamp follows.
    EXPECT_EQ(backup.rfind(dir.File("backups/ORV3_1_"), 0), 0U) << backup;
    EXPECT_TRUE(std::filesystem::exists(backup));
    QPushButton* compare = nullptr;
    // The compare button has no control id, so it is found by its caption. If several matched, the
    // last one found would be used.
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text().toStdString() == LoadString(str::kUpgradeCompareBackup))
            compare = button;
    }
    ASSERT_NE(compare, nullptr);
    ASSERT_TRUE(compare->isEnabled());
    // Clearing the prompter drops the upgrade's prompts, so the comparison's message is the only
    // text left.
    prompter.Clear();
    QTest::mouseClick(compare, Qt::LeftButton);
    ASSERT_EQ(prompter.Texts().size(), 1U);
    EXPECT_EQ(prompter.Texts()[0], "The set-up is the same as in the backup " + backup + ".");
}

TEST_F(SoftwareUpgradeDialogTest, LineMessagesDuringTheUpgradeBelongToTheProcedureDialog) {
    SelectTheFile();
    TypeAddress("1");
    prompter.ExpectQuestion(PromptAnswer::Yes);
    // Cancel answers the Retry/Cancel question that the silent line raises during the procedure.
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    // Starts at kNoOwner, so the check below proves the handler ran and recorded a real owner.
    OwnerHandle progressOwner = kNoOwner;
    test::OnNextModal<CProcedureDialog>([&](CProcedureDialog* progress) {
        progressOwner = ToOwnerHandle(progress);
        // The first step (the initiation key) finds the line silent: the user gives up.
        bus.SetSilent(1, true);
        RunToItsEnd(progress);
        EXPECT_EQ(progress->End(), ProcedureEnd::Failed);
    });
    Click(1063);
    const auto prompts = prompter.Prompts();
    // Four prompts are expected: the confirmation, one more before the procedure, the retry
    // question owned by the procedure dialog, and the failure owned by the upgrade dialog.
    ASSERT_EQ(prompts.size(), 4U) << ::testing::PrintToString(prompter.Texts());
    EXPECT_EQ(prompts[2].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompts[2].owner, progressOwner);
    EXPECT_NE(progressOwner, kNoOwner);
    EXPECT_EQ(prompts[3].text,
              "Software upgrade operation failed !\n(PROGRAM IN INSTRUMENT MAY BE CORRUPT)");
    EXPECT_EQ(prompts[3].owner, ToOwnerHandle(&dialog));
}

TEST_F(SoftwareUpgradeDialogTest, RefusedAddressStartsNothing) {
    SelectTheFile();
    // Address 0 is below the accepted range of 1 to 247.
    TypeAddress("0");
    Click(1063);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer between 1 and 247."});
    EXPECT_TRUE(FindControl<QLineEdit>(&dialog, 1036)->hasFocus());
    // Button 1003 refuses the same address with the same message. Neither click reaches the line.
    Click(1003);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer between 1 and 247."});
    EXPECT_TRUE(line.Exchanges().empty());

    Click(2);
    EXPECT_FALSE(dialog.isVisible());
}

using UpgradeCommandTest = test::FrameTest;

// While the dialog opened by command 32782 is up, polling is stopped and the dialog targets
// address 247. Polling resumes once the dialog closes.
TEST_F(UpgradeCommandTest, MainWindowOpensTheDialogWithThePollingStopped) {
    Open();
    bool polling = true;
    bool opened = false;
    test::OnNextModal<CSoftwareUpgradeDialog>([&](CSoftwareUpgradeDialog* upgrade) {
        opened = true;
        polling = View().IsPolling();
        EXPECT_EQ(upgrade->Upgrade().address, 247);
        // Closing the dialog with button 2 lets the command's trigger return.
        QTest::mouseClick(FindControl<QPushButton>(upgrade, 2), Qt::LeftButton);
    });
    ASSERT_TRUE(frame->Command(32782)->isEnabled());
    frame->Command(32782)->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(polling);
    EXPECT_TRUE(View().IsPolling());
}

} // namespace
} // namespace pondix
