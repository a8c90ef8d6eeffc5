// The backup and restore dialogs opened from an instrument window's "&Backup" and "&Restore"
// buttons, offscreen on the in-process simulated line: choosing a file, the proposed optional
// information, a backup that pondix-cli makes byte for byte alike, and a restore that gives an
// instrument its old value back.
#include "../core/setup_file_test_support.h"
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "comm/comm_setup.h"
#include "files/backup_instr_dialog.h"
#include "files/restore_instr_dialog.h"
#include "instrument/instrument_types.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"
#include "setup/orv_setup.h"
#include "sim_line_fixture.h"
#include "windows/orv_instrument_window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <sstream>

namespace pondix {
namespace {

// Records a failure when the control is missing but still hands the pointer, null included, back
// to the caller.
template <class T> T* Control(QWidget* dialog, int id) {
    T* control = FindControl<T>(dialog, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

// Matches the button's text exactly, the '&' mnemonic marker included.
QPushButton* WindowButton(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The file without its two time lines (start and end of the backup).
std::string WithoutTimes(std::string bytes) {
    // For each header, erases from just after it up to the next CRLF, leaving the header and an
    // empty line; "[FILE_ID]\r\nX\r\n" becomes "[FILE_ID]\r\n\r\n". A missing header returns a
    // marker text, so the comparison fails and names the header.
    for (const std::string header : {"[FILE_ID]\r\n", "[FILE_OK]\r\n"}) {
        const auto at = bytes.find(header);
        if (at == std::string::npos)
            return "<no " + header + ">";
        const auto start = at + header.size();
        bytes.erase(start, bytes.find("\r\n", start) - start);
    }
    return bytes;
}

class BackupRestoreDialogs : public test::SimLineFixture {
protected:
    // The window gets the address and type of the placed ORV 3, which its Backup and Restore
    // buttons pass on to their dialogs.
    void SetUp() override {
        test::SimLineFixture::SetUp();
        orv = Place("orv3", 1);
        window.SetAddress(1);
        window.SetTypeIndex(kTypeOrv3);
    }

    std::shared_ptr<sim::StandardInstrument> orv;
    COrvInstrument window{comm};
    test::TempDir dir;
};

TEST_F(BackupRestoreDialogs, BackupFromTheWindowIsTheFileOfTheCommandLine) {
    const std::string path = dir.File("tank.orv");
    bool ran = false;
    test::OnNextModal<CBackupInstr>([&](CBackupInstr* dialog) {
        ran = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ORV 3 backup, address 1"));
        auto* user = Control<QPlainTextEdit>(dialog, ctl::kUserText);
        auto* start = Control<QPushButton>(dialog, ctl::kStartBackup);
        auto* select = Control<QPushButton>(dialog, ctl::kSelectFile);

        // Before any file is chosen, starting only shows the failure message.
        start->click();
        EXPECT_EQ(TakeTexts(),
                  std::vector<std::string>{"Backup operation failed !\nNo file selected !"});

        // The scripted prompter answers the next file dialog with this path; the choice must be a
        // save dialog with the "orv" extension.
        prompter.ExpectFileChoice(path);
        select->click();
        ASSERT_EQ(prompter.FileChoices().size(), 1U);
        EXPECT_TRUE(prompter.FileChoices()[0].save);
        EXPECT_EQ(prompter.FileChoices()[0].defaultExtension, "orv");
        EXPECT_EQ(Control<QLineEdit>(dialog, ctl::kBackupPath)->text().toStdString(), path);
        // The proposed information has three lines; only the second and third, type and address,
        // are checked.
        const QStringList proposed = user->toPlainText().split('\n');
        ASSERT_EQ(proposed.size(), 3);
        EXPECT_EQ(proposed[1], QStringLiteral("Instrument type: ORV 3"));
        EXPECT_EQ(proposed[2], QStringLiteral("Instrument address: 1"));

        // Choosing again replaces what was typed.
        user->setPlainText(QStringLiteral("typed before"));
        prompter.ExpectFileChoice(path);
        select->click();
        EXPECT_FALSE(user->toPlainText().contains(QStringLiteral("typed before")));

        // Text with an unclosed section header is refused: no file is written and the dialog stays
        // open; TakeTexts drops whatever message it showed.
        user->setPlainText(QStringLiteral("[not a section"));
        start->click();
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(dialog->isVisible());
        TakeTexts();

        user->setPlainText(QStringLiteral("Tank 7\nsilo B"));
        start->click();
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Backup operation successful !"});
        EXPECT_FALSE(dialog->isVisible()) << "a backup that is done closes the dialog";
    });
    WindowButton(&window, QStringLiteral("&Backup"))->click();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(std::filesystem::exists(path));

    // pondix-cli, same instrument and information.
    ports.SetPorts({{"/dev/ttySIM1", "simulated"}});
    settings.SetText(kCommSection, kComPortValue, "/dev/ttySIM1");
    std::ostringstream out;
    std::ostringstream err;
    StreamPrompter messages(err);
    CliServices services{settings, ports, line, clock, messages};
    const std::string cliPath = dir.File("cli.orv");
    // The information goes in with a backslash-n escape where the dialog had a real line break;
    // the test expects both files to hold the same lines.
    ASSERT_EQ(RunCli({"backup", cliPath, "--address", "1", "--info", "Tank 7\\nsilo B"}, services,
                     out, err),
              kCliOk)
        << err.str();
    const std::string dialogFile = test::ReadBytes(path);
    // Only the two time lines may differ between the two files.
    EXPECT_EQ(WithoutTimes(test::ReadBytes(cliPath)), WithoutTimes(dialogFile));
    EXPECT_NE(dialogFile.find("[USER_INFO]\r\nTank 7\r\nsilo B\r\n"), std::string::npos);
}

TEST_F(BackupRestoreDialogs, RestoreFromTheWindowGivesTheOldValueBack) {
    const std::string path = dir.File("tank.orv");
    {
        // The backup is made directly with the dialog, not through the window; the block destroys
        // it before the restore starts.
        CBackupInstr backup(comm, nullptr);
        backup.SetInstrument(1, kTypeOrv3);
        prompter.ExpectFileChoice(path);
        Control<QPushButton>(&backup, ctl::kSelectFile)->click();
        Control<QPlainTextEdit>(&backup, ctl::kUserText)->setPlainText(QStringLiteral("Tank 1"));
        Control<QPushButton>(&backup, ctl::kStartBackup)->click();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // Each slot takes two registers above the first normal set-up register; changing the capacity
    // there gives the restore a value to put back.
    const int capacity = orv->FirstNormalSetup() + 2 * orv_slot::kCapacity;
    const float before = orv->Float(capacity);
    orv->SetFloat(capacity, 2500.0F);
    const std::string broken = dir.File("broken.orv");
    // A file with only the FILE_ID header and no further sections, used as an invalid choice.
    test::WriteBytes(broken, "[FILE_ID]\r\nnothing else\r\n");
    TakeTexts();

    bool ran = false;
    test::OnNextModal<CRestoreInstr>([&](CRestoreInstr* dialog) {
        ran = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ORV 3 restore, address 1"));
        auto* pathEdit = Control<QLineEdit>(dialog, ctl::kRestorePath);
        auto* user = Control<QPlainTextEdit>(dialog, ctl::kUserText);
        auto* select = Control<QPushButton>(dialog, ctl::kSelectFile);

        prompter.ExpectFileChoice(broken);
        select->click();
        // Choosing the invalid file shows its path in the message and leaves the path field empty.
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Selected file is not a valid set-up "
                                                        "file\n(" +
                                                        broken + ")"});
        EXPECT_TRUE(pathEdit->text().isEmpty());

        prompter.ExpectFileChoice(path);
        select->click();
        EXPECT_EQ(pathEdit->text().toStdString(), path);
        // The saved information is shown as nine lines: "Tank 1" followed by eight empty ones.
        EXPECT_EQ(user->toPlainText(), QStringLiteral("Tank 1\n\n\n\n\n\n\n\n"));

        // The scripted answer Yes confirms the restore question.
        prompter.ExpectQuestion(PromptAnswer::Yes);
        Control<QPushButton>(dialog, ctl::kStartRestore)->click();
        EXPECT_FALSE(dialog->isVisible()) << "a restore that is done closes the dialog";
    });
    WindowButton(&window, QStringLiteral("&Restore"))->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(orv->Float(capacity), before);
    const auto texts = TakeTexts();
    ASSERT_FALSE(texts.empty());
    // rfind at position 0 is a starts-with check on the last message shown.
    EXPECT_EQ(texts.back().rfind("Restore operation successful !", 0), 0U) << texts.back();
}

} // namespace
} // namespace pondix
