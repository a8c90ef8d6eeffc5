// The MIV window with its levels and information dialogs, offscreen against the simulated line:
// live values as they move, the operator keys, the conditions that blank and disable, the levels
// entry and the rename, each with the window's poll running on underneath.
#include "../core/setup_file_test_support.h"
#include "comm/text_arguments.h"
#include "files/backup.h"
#include "files/backup_instr_dialog.h"
#include "files/restore.h"
#include "files/restore_instr_dialog.h"
#include "files/setup_file_listing.h"
#include "instrument/code_page_codec.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/miv_setup_sheet.h"
#include "setup/string_data_to_instr_dialog.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"
#include "windows/miv_disp_info_dialog.h"
#include "windows/miv_instrument_window.h"
#include "windows/miv_levels_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pondix {
namespace {

// Drives the MIV instrument window and the dialogs it opens against a simulated instrument on the
// bus, finding controls by id and clicking them through QTest. Every test uses MivWindowTest,
// whose SetUp puts a noiseless instrument weighing 85.4 and named "Silo 12" at address 12.
// ShowWindow has to run first, so that the window is polling and has read the name. A modal dialog
// is handled by a callback registered with test::OnNextModal before the click that opens it, and
// the tests check that callback's results after the click; kWaitMs bounds every wait.
constexpr int kWaitMs = 5000;
// The bus address shared by the simulated instrument and the window, which is why each caption
// checked below ends in "address 12".
constexpr int kAddress = 12;
// What a blanked value control shows, whether the cause is a status error, an inoperable state or
// a silent instrument.
const QString kDashes = QStringLiteral("------");

// The buttons that need an operable instrument, batching aside.
constexpr int kButtons[] = {1175, 1185, 1186, 1187, 1157, 1176, 1177};
// The three operator keys, which the first test uses as TARE, GRNET and ZERO in that order; a
// status error disables all three while kButtons stay enabled.
constexpr int kKeys[] = {1178, 1179, 1180};

// Tries a QLineEdit with the id first and then a QLabel. A missing id records a failure without
// stopping the test and returns an empty string, so a wrong id cannot pass unnoticed against an
// expected empty text.
QString Text(const QWidget* window, int id) {
    if (const auto* edit = FindControl<QLineEdit>(window, id))
        return edit->text();
    if (const auto* label = FindControl<QLabel>(window, id))
        return label->text();
    ADD_FAILURE() << "no text control " << id;
    return {};
}

// Loads the string table entry as a QString, so expectations match the text the window puts in its
// controls.
QString Str(int id) {
    return QString::fromStdString(LoadString(id));
}

// A missing button records a failure and returns false, so an EXPECT_FALSE on a wrong id still
// fails through ADD_FAILURE.
bool Enabled(const QWidget* window, int id) {
    const auto* button = FindControl<QAbstractButton>(window, id);
    if (button == nullptr) {
        ADD_FAILURE() << "no button " << id;
        return false;
    }
    return button->isEnabled();
}

// The ASSERT_NE returns only from this helper, not from the test, which then goes on without the
// click.
void Click(QWidget* window, int id) {
    auto* button = FindControl<QAbstractButton>(window, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Waits, on the dialogs' own timers, until the control shows the text. With tick, the poll's
// ticks are made at once by hand meanwhile, for a text that takes several of them to come.
bool WaitForText(const QWidget* window, int id, const QString& text,
                 const std::function<void()>& tick = {}) {
    // qWaitFor runs the event loop between checks so the window's and the dialogs' timers still
    // fire. tick runs only while the text is not yet shown, which lets several poll cycles pass
    // quickly.
    const bool shown = QTest::qWaitFor(
        [&] {
            if (Text(window, id) == text)
                return true;
            if (tick)
                tick();
            return false;
        },
        kWaitMs);
    // On timeout the message names both the text shown and the text wanted. The result is returned
    // so that callers can ASSERT when later steps need the text.
    EXPECT_TRUE(shown) << id << " shows \"" << Text(window, id).toStdString() << "\", not \""
                       << text.toStdString() << "\"";
    return shown;
}

// Each test gets a fresh bus with the simulated MIV and a window bound to the fixture's comm; the
// window starts hidden and not yet addressed.
class MivWindowTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        miv = bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
        // Noise 0 keeps the weight exact, so 85.4 always shows as "85.40".
        miv->SetNoise(0);
        miv->SetWeight(85.4);
        miv->SetName("Silo 12");
    }
    // Fails a test that queued an answer with ExpectQuestion that no prompt ever consumed.
    void TearDown() override { EXPECT_EQ(prompter.UnansweredQuestions(), 0); }

    // The address is set before show so the first poll targets the instrument. Waiting for the
    // name as well as for polling means at least one read has already reached the window.
    void ShowWindow() {
        window.SetAddress(kAddress);
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsPolling(); }, kWaitMs));
        ASSERT_TRUE(WaitForText(&window, 1355, QStringLiteral("Silo 12")));
    }
    // Keeps only the coil writes the instrument accepted, in the order they were made; refused
    // commands add nothing.
    std::vector<int> AcceptedCoils() const {
        std::vector<int> coils;
        for (const auto& write : miv->CoilWrites())
            if (write.accepted)
                coils.push_back(write.coil);
        return coils;
    }

    // Shared with the bus, so changes made through it (weight, status, silence) show up on the
    // next poll.
    std::shared_ptr<sim::MivInstrument> miv;
    // Built when the fixture is constructed, before SetUp adds the instrument, so until ShowWindow
    // it has neither an address nor a poll.
    CMivInstrument window{comm};
};

TEST_F(MivWindowTest, ShowsLiveValuesAsTheyMoveAndOperatesTheKeys) {
    // Before SetAddress the caption still shows address 1.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MIV 3, address 1"));
    EXPECT_FALSE(Enabled(&window, 1188)) << "no batching before a poll has found the option";
    ShowWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MIV 3, address 12"));
    EXPECT_EQ(window.PollIntervalMs(), 200);
    EXPECT_EQ(Text(&window, 1174), QStringLiteral("85.40"));
    EXPECT_EQ(Text(&window, 1182), QStringLiteral("85.40"));
    EXPECT_EQ(Text(&window, 1181), QStringLiteral("85.40"));
    // Str(300) is the gross indication; after TARE the same control shows Str(301).
    EXPECT_EQ(Text(&window, 1184), Str(300));
    EXPECT_EQ(Text(&window, 1183), QString());
    EXPECT_EQ(Text(&window, 1172), Str(10202));
    EXPECT_EQ(Text(&window, 1017), Str(10250));
    EXPECT_EQ(Text(&window, 1018), QString());
    for (const int id : kButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;
    for (const int id : kKeys)
        EXPECT_TRUE(Enabled(&window, id)) << id;
    EXPECT_TRUE(Enabled(&window, 1188)) << "the MIV 3's options float is 1";
    EXPECT_FALSE(FindControl<QPushButton>(&window, 1065)->isVisible()) << "Help stays hidden";

    // This change reaches the display only through the running poll, as nothing else reads it.
    miv->SetWeight(120.25);
    WaitForText(&window, 1174, QStringLiteral("120.25"));

    // TARE takes the gross as tare and puts the instrument in net; GRNET then asks for gross.
    Click(&window, 1178);
    ASSERT_TRUE(WaitForText(&window, 1184, Str(301)));
    // The tare is the gross of 120.25, so net is 120.25 - 120.25 = 0.00.
    EXPECT_EQ(Text(&window, 1174), QStringLiteral("0.00"));
    EXPECT_FALSE(window.GrossMode());
    Click(&window, 1179);
    ASSERT_TRUE(WaitForText(&window, 1184, Str(300)));
    EXPECT_EQ(Text(&window, 1174), QStringLiteral("120.25"));
    // Motion has to show before ZERO is pressed, so that the refusal comes from motion.
    miv->SetMotion(true);
    WaitForText(&window, 1183, Str(303));
    // ZERO while moving: the instrument refuses and says why.
    Click(&window, 1180);
    // Only the two accepted writes, from TARE and GRNET in click order; the refused ZERO adds
    // none.
    EXPECT_EQ(AcceptedCoils(), (std::vector<int>{7, 9}));
    // Exactly one message, the command error text for code 120, and the refusal does not stop the
    // poll.
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{CommandErrorText(120)});
    EXPECT_TRUE(window.IsPolling());
}

TEST_F(MivWindowTest, ConditionsBlankDisableAndSlowThePoll) {
    ShowWindow();

    // A status error hides the weights and the keys; the rest stays usable.
    miv->SetStatus(5);
    ASSERT_TRUE(WaitForText(&window, 1017, Str(10255)));
    for (const int id : {1174, 1182, 1181})
        EXPECT_EQ(Text(&window, id), kDashes) << id;
    EXPECT_EQ(Text(&window, 1184), QString());
    for (const int id : kKeys)
        EXPECT_FALSE(Enabled(&window, id)) << id;
    for (const int id : kButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;
    // A status error alone leaves the poll at its 200 ms rate.
    EXPECT_EQ(window.PollIntervalMs(), 200);

    // State 2 with status 97 cannot be operated: once a second, focus on "&Close".
    miv->SetStatus(97);
    // Status 97 changes the status text, blanks the name and disables every kButtons entry and
    // batching; Close stays enabled and takes the focus.
    ASSERT_TRUE(WaitForText(&window, 1017, Str(10297)));
    EXPECT_EQ(Text(&window, 1355), kDashes);
    for (const int id : kButtons)
        EXPECT_FALSE(Enabled(&window, id)) << id;
    EXPECT_FALSE(Enabled(&window, 1188));
    EXPECT_TRUE(Enabled(&window, 2));
    EXPECT_EQ(window.focusWidget(), FindControl<QPushButton>(&window, 2));
    // The slower rate takes effect on a later tick, hence the wait rather than a direct check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.PollIntervalMs() == 1000; }, kWaitMs));

    // Status 95 can; the name comes back at once, on the next tick (made here rather than a
    // second later). Options 2.0 and a faulty I/O bus show with it.
    miv->SetOptions(2.0F);
    miv->SetIoBusFaulty(true);
    miv->SetStatus(95);
    // A direct OnTimer stands in for the next tick, so the name must be back right after it, with
    // no wait.
    window.OnTimer();
    ASSERT_EQ(Text(&window, 1355), QStringLiteral("Silo 12"));
    EXPECT_EQ(window.PollIntervalMs(), 200);
    EXPECT_EQ(Text(&window, 1018), Str(10220));
    // With options 2.0 batching stays disabled, whereas the options value 1 in SetUp enabled it.
    EXPECT_FALSE(Enabled(&window, 1188));
    for (const int id : kButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;

    // Gone from the line, and another family in its place.
    bus.SetSilent(kAddress, true);
    ASSERT_TRUE(WaitForText(&window, 1017, Str(10030)));
    // An absent instrument blanks 1172 with twelve dashes, unlike the six of kDashes elsewhere.
    EXPECT_EQ(Text(&window, 1172), QStringLiteral("------------"));
    EXPECT_EQ(Text(&window, 1018), QString());
    EXPECT_EQ(Text(&window, 1355), kDashes);
    for (const int id : kButtons)
        EXPECT_FALSE(Enabled(&window, id)) << id;
    // A different family at the same address; the window keeps polling and shows that family's
    // status text, with no message raised.
    bus.Add(kAddress, sim::MakeInstrument("zun3", kAddress));
    bus.SetSilent(kAddress, false);
    ASSERT_TRUE(WaitForText(&window, 1017, Str(10671)));
    EXPECT_TRUE(window.IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty()) << "polling never raises a message";
}

TEST_F(MivWindowTest, SetUpButtonsOpenTheSheetInTheirModes) {
    // One row per set-up button: whether a question precedes the sheet, the mode named in its
    // caption, and the coils accepted around it.
    struct Case {
        int button;
        bool asks; // "Entering set-up mode. Do you want to continue ?"
        const char* mode;
        std::vector<int> coils;
    } const cases[] = {
        {1175, true, "Edit set-up", {100, 103}},
        {1185, false, "Show set-up", {}},
        {1188, false, "Edit Batching set-up", {17, 18}},
    };
    ShowWindow();
    // Batching is enabled only after a poll has read the options, so the test waits for it before
    // clicking 1188.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Enabled(&window, 1188); }, kWaitMs));
    for (const Case& c : cases) {
        // Clearing the log lets AcceptedCoils count only this row's writes.
        miv->ClearLog();
        if (c.asks)
            prompter.ExpectQuestion(PromptAnswer::Yes);
        bool opened = false;
        test::OnNextModal<CMivSetUpPropSheet>([&](CMivSetUpPropSheet* sheet) {
            opened = true;
            // The window stops polling while the sheet is open and resumes once it closes, as
            // checked after the click.
            EXPECT_FALSE(window.IsPolling());
            EXPECT_EQ(sheet->windowTitle(),
                      QStringLiteral("MIV set-up, address 12 (%1)").arg(c.mode));
            // An editing sheet shows Cancel, and leaving through it asks whether to discard,
            // answered Yes here; the show-only sheet closes with OK and writes no coil.
            if (sheet->CancelButton()->isVisible()) {
                prompter.ExpectQuestion(PromptAnswer::Yes); // leave without saving
                sheet->CancelButton()->click();
            } else {
                sheet->OkButton()->click();
            }
        });
        Click(&window, c.button);
        EXPECT_TRUE(opened) << c.mode;
        EXPECT_EQ(AcceptedCoils(), c.coils) << c.mode;
        EXPECT_TRUE(window.IsPolling()) << c.mode;
    }
}

TEST_F(MivWindowTest, BackupAndRestoreOpenTheirDialogsForTheMiv) {
    ShowWindow();
    QStringList captions;
    // Records each dialog's caption and rejects it, so nothing is backed up or restored.
    const auto caption = [&](QDialog* dialog) {
        captions << dialog->windowTitle();
        dialog->reject();
    };
    test::OnNextModal<CBackupInstr>(caption);
    Click(&window, 1176);
    test::OnNextModal<CRestoreInstr>(caption);
    Click(&window, 1177);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("MIV 3 backup, address 12"),
                                     QStringLiteral("MIV 3 restore, address 12")}));
    EXPECT_TRUE(window.IsPolling());
}

TEST_F(MivWindowTest, LevelsDialogWritesLevel2AndTheNextTickShowsIt) {
    // A weight of 70 sits between the level values shown below, so the indications start in a
    // known mix.
    miv->SetWeight(70.0);
    ShowWindow();
    bool checked = false;
    test::OnNextModal<CMivLevels>([&](CMivLevels* levels) {
        EXPECT_EQ(levels->windowTitle(), QStringLiteral("MIV 3 Levels, address 12"));
        // The first read of the levels arrives on the dialog's own 100 ms timer, hence the wait.
        ASSERT_TRUE(WaitForText(levels, 1325, QStringLiteral("30.00")));
        EXPECT_EQ(Text(levels, 1328), QStringLiteral("60.00"));
        EXPECT_EQ(Text(levels, 1346), QStringLiteral("240.00"));
        EXPECT_EQ(Text(levels, 1356), QStringLiteral("1"));
        EXPECT_EQ(Text(levels, 1357), QStringLiteral("1"));
        EXPECT_EQ(Text(levels, 1358), QStringLiteral("0"));
        EXPECT_EQ(Text(levels, 1349), QStringLiteral("100.00"));
        EXPECT_EQ(Text(levels, 1351), QStringLiteral("200.00"));
        EXPECT_EQ(levels->PollIntervalMs(), 100);
        // The window polls on underneath.
        EXPECT_TRUE(window.IsPolling());
        miv->SetWeight(95.5);
        WaitForText(&window, 1174, QStringLiteral("95.50"));
        // Raising the weight to 95.5 turns 1358 from 0 to 1 while the window's value follows
        // underneath.
        WaitForText(levels, 1358, QStringLiteral("1"));

        QString caption;
        QString initial;
        test::OnNextModal<CFloatValueToInstr>([&](CFloatValueToInstr* entry) {
            caption = entry->windowTitle();
            initial = FindControl<QLineEdit>(entry, ctl::kValueEntry)->text();
            // The levels dialog pauses its poll while the entry is open and resumes at 100 ms
            // afterwards.
            EXPECT_FALSE(levels->IsPolling()) << "the levels poll waits for the entry";
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("96.25"));
            Click(entry, 1);
        });
        Click(levels, 1327);
        EXPECT_EQ(caption, Str(10121));
        EXPECT_EQ(initial, QStringLiteral("60.00"));
        // The float typed as 96.25 reaches level 2 exactly, with no rounding.
        EXPECT_EQ(miv->MivLevel(2), 96.25F);
        EXPECT_EQ(levels->PollIntervalMs(), 100);
        WaitForText(levels, 1328, QStringLiteral("96.25"));
        // Level 2 is now 96.25, above the weight of 95.5, so 1357 turns from 1 to 0.
        WaitForText(levels, 1357, QStringLiteral("0"));

        // A silent instrument: all dashes, no entry, slower.
        bus.SetSilent(kAddress, true);
        WaitForText(levels, 1328, kDashes);
        EXPECT_EQ(Text(levels, 1357), kDashes);
        EXPECT_EQ(Text(levels, 1351), kDashes);
        // With the instrument silent, every value is dashed, the entry button 1326 is disabled and
        // the poll slows to 500 ms; all of this reverses once it answers again.
        EXPECT_FALSE(Enabled(levels, 1326));
        EXPECT_TRUE(QTest::qWaitFor([&] { return levels->PollIntervalMs() == 500; }, kWaitMs));
        bus.SetSilent(kAddress, false);
        WaitForText(levels, 1328, QStringLiteral("96.25"));
        EXPECT_TRUE(Enabled(levels, 1326));
        checked = true;
        Click(levels, 2);
    });
    Click(&window, 1186);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(window.IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());
}

// One table of texts for the instruments' code page, Windows-1252 (bytes from its table: ä E4,
// Ö D6, € 80; 日 has none). The entry takes twelve characters, so a thirteenth never reaches the
// instrument; a character without a byte is refused before anything is written.
struct CodePageCase {
    const char* typed;   // UTF-8
    // Twelve bytes are six registers of two bytes each; shorter texts are padded with blanks.
    const char* bytes;   // the twelve bytes the instrument then holds; nullptr: refused
    const char* shown;   // UTF-8, without the padding blanks
    const char* refused; // the character the refusal names
};
// Each case with bytes is run through both tests below; the refused case runs only in the name
// test.
const CodePageCase kCodePageCases[] = {
    {"Hopper 7", "Hopper 7    ", "Hopper 7", ""},
    {"W\xC3\xA4ge \xC3\x96l", "W\xE4ge \xD6l     ", "W\xC3\xA4ge \xC3\x96l", ""},
    {"5 \xE2\x82\xAC/t", "5 \x80/t       ", "5 \xE2\x82\xAC/t", ""},
    {"Silo \xE6\x97\xA5", nullptr, "", "\xE6\x97\xA5"},
    {"ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL", ""},
    {"ABCDEFGHIJKLM", "ABCDEFGHIJKL", "ABCDEFGHIJKL", ""},
};

// Puts each register's high byte before its low byte, so a register holding 0x1234 gives 0x12 then
// 0x34, and six registers give twelve bytes.
std::string Bytes(const std::vector<std::uint16_t>& registers) {
    std::string bytes;
    for (const std::uint16_t r : registers) {
        bytes += static_cast<char>(r >> 8);
        bytes += static_cast<char>(r & 0xFF);
    }
    return bytes;
}

// The entry writes the text; a refused one leaves the entry open, and it is cancelled.
void Enter(QWidget* opener, int button, const CodePageCase& c) {
    test::OnNextModal<CStringDataToInstr>([&](CStringDataToInstr* entry) {
        FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QString::fromUtf8(c.typed));
        Click(entry, ctl::kOk);
        if (c.bytes == nullptr) {
            EXPECT_TRUE(entry->isVisible()) << "a refused text leaves the entry open";
            Click(entry, ctl::kCancel);
        }
    });
    Click(opener, button);
}

// The name typed in the information dialog: the instrument's registers, the dialog and the window
// show it, and OK without an edit writes back exactly the bytes that were read.
TEST_F(MivWindowTest, NameTravelsInTheInstrumentsCodePage) {
    ShowWindow();
    // Reads the name straight from the instrument's registers, independent of what any dialog
    // shows.
    auto nameBytes = [&] {
        std::vector<std::uint16_t> registers;
        for (int i = 0; i < sim::miv_reg::kNameRegisters; ++i)
            registers.push_back(miv->Register(sim::miv_reg::kName + i));
        return Bytes(registers);
    };
    bool checked = false;
    test::OnNextModal<CMivDispInfo>([&](CMivDispInfo* info) {
        ASSERT_TRUE(WaitForText(info, 1174, QStringLiteral("Silo 12")));
        for (const CodePageCase& c : kCodePageCases) {
            SCOPED_TRACE(c.typed);
            // Kept so a refused case can prove the registers did not change.
            const std::string before = nameBytes();
            miv->ClearLog();
            // Clearing the prompter and the log makes Texts and Writes describe only this case.
            prompter.Clear();
            Enter(info, 1327, c);
            if (c.bytes == nullptr) {
                EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadStringWith(
                                                str::kCharacterNotInCodePage, {c.refused})});
                EXPECT_TRUE(miv->Writes().empty());
                EXPECT_EQ(nameBytes(), before);
                continue;
            }
            EXPECT_TRUE(prompter.Prompts().empty());
            EXPECT_EQ(nameBytes(), c.bytes);
            // The new name needs several poll ticks to show, so ticks are made by hand while
            // waiting.
            WaitForText(info, 1174, QString::fromUtf8(c.shown), [&] { info->OnTimer(); });
            WaitForText(&window, 1355, QString::fromUtf8(c.shown), [&] { window.OnTimer(); });

            QString initial;
            miv->ClearLog();
            // Reopening the entry without editing it checks that the displayed text converts back
            // to the same bytes: one write, equal to the case's bytes.
            test::OnNextModal<CStringDataToInstr>([&](CStringDataToInstr* entry) {
                initial = FindControl<QLineEdit>(entry, ctl::kValueEntry)->text();
                Click(entry, ctl::kOk);
            });
            Click(info, 1327);
            EXPECT_EQ(initial, QString::fromUtf8(c.shown));
            const auto writes = miv->Writes();
            ASSERT_EQ(writes.size(), 1U);
            EXPECT_EQ(Bytes(writes[0].values), c.bytes);
        }
        checked = true;
        Click(info, ctl::kCancel);
    });
    Click(&window, 1187);
    EXPECT_TRUE(checked);
}

// An activity name typed into the instrument is kept in a backup file in the code page, listed by
// the viewer as typed, and written back byte for byte by a restore.
TEST_F(MivWindowTest, TextParametersTravelInTheCodePageThroughFiles) {
    constexpr int kFirstText = sim::miv_reg::kFirstStringSetup;
    // Six registers, as the entry's Init below is given, which is the twelve bytes of each case.
    auto textBytes = [&] {
        std::vector<std::uint16_t> registers;
        for (int i = 0; i < 6; ++i)
            registers.push_back(miv->Register(kFirstText + i));
        return Bytes(registers);
    };
    QWidget opener;
    // Id 1 lets Enter click this button the same way it clicks a dialog's button.
    auto* open = SetControlId(new QPushButton(&opener), 1);
    QObject::connect(open, &QPushButton::clicked, [&] {
        // Opened on each click, modally, on the text register at kFirstText with a limit of six
        // registers.
        CStringDataToInstr entry(comm, &opener);
        entry.Init(kAddress, kFirstText, "Activity name", "", 6);
        entry.exec();
    });
    opener.show();
    test::TempDir dir;
    const std::string path = dir.File("texts.miv");
    for (const CodePageCase& c : kCodePageCases) {
        if (c.bytes == nullptr)
            continue; // the entry's refusal: NameTravelsInTheInstrumentsCodePage
        SCOPED_TRACE(c.typed);
        Enter(&opener, 1, c);
        ASSERT_EQ(textBytes(), c.bytes);

        CSetUpFile file(prompter);
        file.SetFileName(path);
        ASSERT_EQ(RunBackup(comm, file, kTypeMiv3, kAddress, "", kNoOwner), BackupOutcome::Done);
        // The backup keeps the raw code-page bytes in the [STR_SET_UP] section, between the 44600
        // key and a tab.
        EXPECT_NE(
            test::ReadBytes(path).find(std::string("[STR_SET_UP]\r\n44600\t") + c.bytes + "\t"),
            std::string::npos);
        std::string listing;
        ASSERT_EQ(ListSetUpFile(path, prompter, listing), SetUpFileResult::Ok);
        // The listing converts the bytes back, so it must contain the text as typed, without
        // padding.
        EXPECT_NE(listing.find(c.shown), std::string::npos) << listing;

        // Overwriting the first register ensures the restore really writes, instead of finding the
        // bytes already there.
        miv->SetRegister(kFirstText, static_cast<std::uint16_t>('x' << 8 | ' '));
        // The restore asks a question before it writes, answered Yes.
        prompter.ExpectQuestion(PromptAnswer::Yes);
        file.SetFileName(path);
        EXPECT_EQ(RunRestore(comm, file, kTypeMiv3, kAddress, kNoOwner), RestoreOutcome::Done);
        EXPECT_EQ(textBytes(), c.bytes);
    }
}

TEST_F(MivWindowTest, RenameInTheInformationDialogShowsInTheWindow) {
    miv->SetWeight(150.0);
    ShowWindow();
    bool checked = false;
    test::OnNextModal<CMivDispInfo>([&](CMivDispInfo* info) {
        EXPECT_EQ(info->windowTitle(), QStringLiteral("MIV 3 Instrument information, address 12"));
        ASSERT_TRUE(WaitForText(info, 1174, QStringLiteral("Silo 12")));
        EXPECT_EQ(Text(info, 1323), QStringLiteral("MIV3-212"));
        EXPECT_EQ(Text(info, 1173).toStdString(),
                  SerialNumberText(static_cast<std::uint16_t>(miv->SerialNumber() >> 16),
                                   static_cast<std::uint16_t>(miv->SerialNumber())));
        EXPECT_EQ(Text(info, 1182), QStringLiteral("150.00"));
        // The window keeps polling while the information dialog is open.
        EXPECT_EQ(Text(info, 1004), QStringLiteral("1.0000")) << "2 mV/V at half the capacity";
        EXPECT_EQ(info->PollIntervalMs(), 200);
        EXPECT_TRUE(window.IsPolling());

        QString caption;
        QString initial;
        test::OnNextModal<CStringDataToInstr>([&](CStringDataToInstr* entry) {
            caption = entry->windowTitle();
            initial = FindControl<QLineEdit>(entry, ctl::kValueEntry)->text();
            EXPECT_FALSE(info->IsPolling());
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("Hopper 7"));
            Click(entry, 1);
        });
        Click(info, 1327);
        EXPECT_EQ(caption, Str(400));
        EXPECT_EQ(initial, QStringLiteral("Silo 12"));
        // The typed name is padded with blanks to fill all six registers.
        EXPECT_EQ(miv->Name(), "Hopper 7    ") << "six registers, blank-padded";
        EXPECT_EQ(info->PollIntervalMs(), 200);
        WaitForText(info, 1174, QStringLiteral("Hopper 7"));

        // Inoperable: blanked, no rename, once a second.
        miv->SetState(7);
        WaitForText(info, 1323, kDashes);
        EXPECT_EQ(Text(info, 1174), kDashes);
        EXPECT_EQ(Text(info, 1173), kDashes);
        EXPECT_FALSE(Enabled(info, 1327));
        EXPECT_TRUE(QTest::qWaitFor([&] { return info->PollIntervalMs() == 1000; }, kWaitMs));
        miv->SetState(2);
        info->OnTimer(); // the tick a second later
        EXPECT_EQ(Text(info, 1323), QStringLiteral("MIV3-212"));
        checked = true;
        Click(info, 2);
    });
    Click(&window, 1187);
    EXPECT_TRUE(checked);
    // The window reads the name on every sixth tick (made here at once).
    WaitForText(&window, 1355, QStringLiteral("Hopper 7"), [&] { window.OnTimer(); });
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
