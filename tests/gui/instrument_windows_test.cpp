// The ORV and ZUN instrument windows offscreen against the simulated line: live values, the start
// offer and the start button, the ZUN operator keys with their refusals, and a window that loses
// its instrument and finds it again without a word.
#include "comm/serial_comm.h"
#include "files/backup_instr_dialog.h"
#include "files/restore_instr_dialog.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "platform/qt_pictures.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/orv_setup.h"
#include "sim/families.h"
#include "sim_line_fixture.h"
#include "trend/trend_dialog.h"
#include "windows/orv_instrument_window.h"
#include "windows/zun_instrument_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pondix {
namespace {

// Upper bound for each wait; qWaitFor returns as soon as its condition holds.
constexpr int kWaitMs = 5000;
// Text of a value field that is blanked.
const QString kDashes = QStringLiteral("------");

// ORV window controls.
constexpr int kOrvValueFields[] = {1000, 1002, 1010, 1004, 1005, 1006, 1007, 1008, 1009};
// Buttons enabled only while the instrument answers as the expected ORV in a usable status.
constexpr int kOrvButtons[] = {1015, 1018, 1157, 1013, 1014, 1012, 1011};
// ZUN window controls.
constexpr int kZunWeightFields[] = {1386, 1381, 1385, 1004};
// ZUN operator keys: 1178 sends TARE, 1179 GRNET and 1180 ZERO, as the step table shows.
constexpr int kZunKeys[] = {1178, 1179, 1180};
// ZUN buttons that stay enabled over range but go when another family answers.
constexpr int kZunButtons[] = {1383, 1384, 1157, 1013, 1014, 1380, 1379};

class InstrumentWindowTest : public test::SimLineFixture {
protected:
    // Every answer armed with ExpectQuestion must have been used by the end of the test.
    void TearDown() override { EXPECT_EQ(prompter.UnansweredQuestions(), 0); }

    // With noise off, the shown weight matches the set weight digit for digit. The pointer lets
    // the test move the instrument later.
    std::shared_ptr<sim::WeighingInstrument> Add(const char* type, int address, double weight) {
        auto instrument = bus.Add(address, sim::MakeWeighingInstrument(type, address));
        instrument->SetNoise(0);
        instrument->SetWeight(weight);
        return instrument;
    }
    // A control id may belong to an edit or a label, so both are tried. A missing control is a
    // failure, and the empty result makes the comparison fail too.
    static QString Text(const QWidget* window, int id) {
        if (const auto* edit = FindControl<QLineEdit>(window, id))
            return edit->text();
        if (const auto* label = FindControl<QLabel>(window, id))
            return label->text();
        ADD_FAILURE() << "no text control " << id;
        return {};
    }
    // A missing button counts as disabled after the failure is logged.
    static bool Enabled(const QWidget* window, int id) {
        const auto* button = FindControl<QAbstractButton>(window, id);
        if (button == nullptr) {
            ADD_FAILURE() << "no button " << id;
            return false;
        }
        return button->isEnabled();
    }
    static void Click(QWidget* window, int id) {
        auto* button = FindControl<QAbstractButton>(window, id);
        // ASSERT inside a void helper leaves only the helper; the test goes on.
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Shows the window and waits for its opening steps, which start the poll.
    static void ShowWindow(CLiveInstrumentWindow& window) {
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.IsPolling(); }, kWaitMs));
    }
    // Waits, on the window's own timer, until the control shows the text.
    static bool WaitForText(const QWidget* window, int id, const QString& text) {
        // The result is returned so that callers can ASSERT and stop once the text never comes.
        const bool shown = QTest::qWaitFor([&] { return Text(window, id) == text; }, kWaitMs);
        EXPECT_TRUE(shown) << id << " shows \"" << Text(window, id).toStdString() << "\", not \""
                           << text.toStdString() << "\"";
        return shown;
    }
    // Only the writes the instrument accepted, in the order they arrived; Coils below also keeps
    // refused ones.
    std::vector<int> AcceptedCoils(const sim::Instrument& instrument) const {
        std::vector<int> coils;
        for (const auto& write : instrument.CoilWrites())
            if (write.accepted)
                coils.push_back(write.coil);
        return coils;
    }
    std::vector<int> Coils(const sim::Instrument& instrument) const {
        std::vector<int> coils;
        for (const auto& write : instrument.CoilWrites())
            coils.push_back(write.coil);
        return coils;
    }
};

TEST_F(InstrumentWindowTest, OrvWindowShowsLiveValuesAsTheyMove) {
    auto orv = Add("orv3", 12, 612.3);
    orv->SetLevel(1, 500.0F);
    orv->SetLevel(2, 800.0F);

    COrvInstrument window(comm);
    window.SetAddress(12);
    // Type index 1 gives the "ORV 3" caption; index 11 gives "ORV 5P" further down.
    window.SetTypeIndex(1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ORV 3, address 12"));
    ShowWindow(window);
    EXPECT_TRUE(window.IsPolling());
    EXPECT_EQ(window.PollIntervalMs(), 200);

    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("612.3")));
    // The 32-bit serial number is split into its high and low 16-bit halves for formatting.
    EXPECT_EQ(Text(&window, 1000).toStdString(),
              SerialNumberText(static_cast<std::uint16_t>(orv->SerialNumber() >> 16),
                               static_cast<std::uint16_t>(orv->SerialNumber())));
    EXPECT_EQ(Text(&window, 1002), QStringLiteral("ORV3-107"));
    EXPECT_EQ(Text(&window, 1006), QStringLiteral("On"));
    EXPECT_EQ(Text(&window, 1007), QStringLiteral("Off"));
    EXPECT_EQ(Text(&window, 1008), QStringLiteral("500.0"));
    EXPECT_EQ(Text(&window, 1009), QStringLiteral("800.0"));
    EXPECT_EQ(Text(&window, 1171), QStringLiteral("mA"));
    EXPECT_EQ(Text(&window, 1016).toStdString(), LoadString(10202));
    EXPECT_EQ(Text(&window, 1017).toStdString(), LoadString(10250));
    EXPECT_NE(Text(&window, 1004), kDashes);
    EXPECT_NE(Text(&window, 1005), kDashes);
    for (const int id : kOrvButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;
    EXPECT_FALSE(FindControl<QPushButton>(&window, 1065)->isVisible()) << "Help stays hidden";

    // The load moves past level 2 and the output switches to voltage.
    orv->SetWeight(905.0);
    // Switching to voltage output changes the unit shown in 1171 from mA to V.
    orv->SetAnalogueVoltage(true);
    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("905.0")));
    // Not asserted: a miss is already logged by WaitForText and the test can go on.
    WaitForText(&window, 1007, QStringLiteral("On"));
    WaitForText(&window, 1171, QStringLiteral("V"));
    EXPECT_TRUE(window.IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());

    window.SetTypeIndex(11);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ORV 5P, address 12"));

    // Button 2 closes the window, which also stops its poll and leaves the result Rejected.
    Click(&window, 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.IsPolling());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(InstrumentWindowTest, LostInstrumentIsShownAndFoundAgainWithoutAWord) {
    Add("orv3", 3, 412.3);
    COrvInstrument window(comm);
    window.SetAddress(3);
    ShowWindow(window);
    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("412.3")));

    // Checks the lost-instrument look: a dashed state field, the given status text, every value
    // dashed, no unit, the action buttons disabled, close still enabled, and the poll still
    // running.
    auto expectBlank = [&](const std::string& status) {
        EXPECT_EQ(Text(&window, 1016).toStdString(), "------------");
        EXPECT_EQ(Text(&window, 1017).toStdString(), status);
        for (const int id : kOrvValueFields)
            EXPECT_EQ(Text(&window, id), kDashes) << id;
        EXPECT_EQ(Text(&window, 1171), QString());
        for (const int id : kOrvButtons)
            EXPECT_FALSE(Enabled(&window, id)) << id;
        EXPECT_TRUE(Enabled(&window, 2)) << "the window can always be closed";
        EXPECT_TRUE(window.IsPolling());
    };

    // The instrument stops answering but stays on the bus.
    bus.SetSilent(3, true);
    ASSERT_TRUE(WaitForText(&window, 1017, QString::fromStdString(LoadString(10030))));
    expectBlank(LoadString(10030));

    bus.SetSilent(3, false);
    ASSERT_TRUE(WaitForText(&window, 1017, QString::fromStdString(LoadString(10250))));
    WaitForText(&window, 1010, QStringLiteral("412.3"));
    WaitForText(&window, 1002, QStringLiteral("ORV3-107"));
    for (const int id : kOrvButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;

    // Replies that arrive garbled or broken, a few in a row: one tick fails, the next recovers.
    bus.InjectFault(sim::Fault::CorruptCrc(), 2);
    bus.InjectFault(sim::Fault::Garbage(), 1);
    bus.InjectFault(sim::Fault::Truncate(9), 3);
    bus.InjectFault(sim::Fault::WrongByteCount(), 3);
    // Waits until every injected fault has been used up by the poll's requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.PendingFaults() == 0; }, kWaitMs));
    WaitForText(&window, 1017, QString::fromStdString(LoadString(10250)));
    WaitForText(&window, 1010, QStringLiteral("412.3"));

    // Another instrument at the address.
    bus.Add(3, sim::MakeInstrument("zun3", 3));
    ASSERT_TRUE(WaitForText(&window, 1017, QString::fromStdString(LoadString(10670))));
    expectBlank(LoadString(10670));

    EXPECT_TRUE(prompter.Prompts().empty()) << "polling never raises a message";
    // No modal dialog was left open by any of this.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(InstrumentWindowTest, OrvStatusAndStateDecideWhatIsShown) {
    auto orv = Add("orv3", 5, 250.0);
    COrvInstrument window(comm);
    window.SetAddress(5);
    ShowWindow(window);
    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("250.0")));

    // RAM memory error in normal state: state and status shown, the rest blanked.
    orv->SetStatus(97);
    ASSERT_TRUE(WaitForText(&window, 1017, QString::fromStdString(LoadString(10297))));
    EXPECT_EQ(Text(&window, 1016).toStdString(), LoadString(10202));
    for (const int id : kOrvValueFields)
        EXPECT_EQ(Text(&window, id), kDashes) << id;
    for (const int id : kOrvButtons)
        EXPECT_FALSE(Enabled(&window, id)) << id;

    // Calibration resistor connected: weight and signal stay.
    orv->SetStatus(19);
    // Status 19 keeps the weight, the signal and the start button.
    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("250.0")));
    EXPECT_NE(Text(&window, 1004), kDashes);
    EXPECT_TRUE(Enabled(&window, 1157));

    // Decimals the instrument cannot have: weight and levels show "EEEEEE", the values with
    // their own decimals do not.
    orv->SetStatus(0);
    // Seven decimals is outside what the instrument can have, so the fields formatted with the
    // instrument's decimals show EEEEEE.
    orv->SetDecimals(7);
    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("EEEEEE")));
    EXPECT_EQ(Text(&window, 1008), QStringLiteral("EEEEEE"));
    EXPECT_EQ(Text(&window, 1017).toStdString(), LoadString(10250));
    EXPECT_EQ(Text(&window, 1005), QStringLiteral("8.000")) << "4 mA + 16 mA x 250 / 1000";
    // The signal keeps its own four decimals regardless of the decimals set.
    EXPECT_EQ(Text(&window, 1004), QStringLiteral("0.5000"));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(InstrumentWindowTest, WaitingInstrumentIsOfferedAStartAndStartsFromTheButton) {
    auto orv = Add("orv3", 1, 600.0);
    orv->SetState(sim::state::kWaitForStart);

    // Declined at opening: the window shows the waiting instrument. The question comes once the
    // window is up, not from inside its showing, where its modal loop would run on a window
    // half shown.
    prompter.ExpectQuestion(PromptAnswer::No);
    COrvInstrument window(comm);
    window.SetAddress(1);
    window.show();
    // Right after show() no question has been asked yet; it waits until the window's opening steps
    // have run.
    EXPECT_TRUE(prompter.Prompts().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsPolling(); }, kWaitMs));
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    // The question belongs to the window, not to the application.
    EXPECT_EQ(prompter.Prompts()[0].owner, ToOwnerHandle(&window));
    EXPECT_EQ(prompter.Prompts()[0].text, LoadString(10654));
    EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(window.IsPolling());
    ASSERT_TRUE(WaitForText(&window, 1016, QString::fromStdString(LoadString(10201))));
    // Declining writes no coil at all.
    EXPECT_TRUE(Coils(*orv).empty());

    // "S&tart instr." starts it; the poll runs on and shows the new state.
    Click(&window, 1157);
    // Coil 16 is the start command, accepted once.
    EXPECT_EQ(AcceptedCoils(*orv), std::vector<int>{16});
    EXPECT_TRUE(window.IsPolling());
    ASSERT_TRUE(WaitForText(&window, 1016, QString::fromStdString(LoadString(10202))));

    // Started already: the refusal is explained.
    prompter.Clear();
    Click(&window, 1157);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{CommandErrorText(100)});
    EXPECT_TRUE(window.IsPolling());
}

TEST_F(InstrumentWindowTest, AcceptedStartOfferRunsModallyUntilClosed) {
    auto orv = Add("orv5p", 9, 1250.0);
    orv->SetState(sim::state::kWaitForStart);
    // Yes starts the instrument before the window first shows its state.
    prompter.ExpectQuestion(PromptAnswer::Yes);

    COrvInstrument window(comm);
    window.SetAddress(9);
    window.SetTypeIndex(11);
    QString weightSeen;
    // exec() below runs the window modally, so the checks go in the handler called when it
    // appears.
    test::OnNextModal<COrvInstrument>([&](COrvInstrument* shown) {
        WaitForText(shown, 1016, QString::fromStdString(LoadString(10202)));
        // The question before the first tick leaves the window its full size.
        EXPECT_GE(shown->width(), shown->minimumSizeHint().width());
        EXPECT_GE(shown->height(), shown->minimumSizeHint().height());
        weightSeen = Text(shown, 1010);
        Click(shown, 2);
    });
    // Closing with button 2 ends exec() with Rejected.
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_EQ(AcceptedCoils(*orv), std::vector<int>{16});
    EXPECT_EQ(orv->State(), sim::state::kNormal);
    // The ORV 5P weight shows without decimals.
    EXPECT_EQ(weightSeen, QStringLiteral("1250"));
    EXPECT_FALSE(window.IsPolling());
}

TEST_F(InstrumentWindowTest, ZunShowsGrossNetAndDisplayedWeight) {
    auto zun = Add("zun3", 4, 123.45);
    CZunInstrument window(comm);
    window.SetAddress(4);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ZUN 3, address 4"));
    ShowWindow(window);
    ASSERT_TRUE(WaitForText(&window, 1386, QStringLiteral("123.45")));
    // With no tare, gross, net and displayed weight all show the same value.
    EXPECT_EQ(Text(&window, 1381), QStringLiteral("123.45"));
    EXPECT_EQ(Text(&window, 1385), QStringLiteral("123.45"));
    EXPECT_EQ(Text(&window, 1184).toStdString(), LoadString(300));
    EXPECT_EQ(Text(&window, 1002), QStringLiteral("ZUN3-104"));
    EXPECT_EQ(Text(&window, 1382).toStdString(), LoadString(10202));
    for (const int id : kZunKeys) {
        EXPECT_TRUE(Enabled(&window, id)) << id;
        // The keys are picture buttons and must have their pictures loaded.
        const auto* key = FindControl<CBitmapButton>(&window, id);
        ASSERT_NE(key, nullptr) << id;
        EXPECT_TRUE(key->HasPictures()) << id;
    }
    EXPECT_EQ(PictureBitmap(144).size(), QSize(96, 160));
    for (const int id : kZunButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;

    // Over range: the weights and the keys go, the other buttons stay.
    zun->SetStatus(5);
    ASSERT_TRUE(WaitForText(&window, 1017, QString::fromStdString(LoadString(10255))));
    for (const int id : kZunWeightFields)
        EXPECT_EQ(Text(&window, id), kDashes) << id;
    EXPECT_EQ(Text(&window, 1184), QString());
    for (const int id : kZunKeys) {
        EXPECT_FALSE(Enabled(&window, id)) << id;
        // Disabled keys show face 'X'.
        EXPECT_EQ(FindControl<CBitmapButton>(&window, id)->Face(), 'X') << id;
    }
    for (const int id : kZunButtons)
        EXPECT_TRUE(Enabled(&window, id)) << id;
    // The level keeps its value over range; only the weights are dashed.
    EXPECT_EQ(Text(&window, 1008), QStringLiteral("250.00"));

    // An ORV 3 at the address.
    bus.Add(4, sim::MakeInstrument("orv3", 4));
    ASSERT_TRUE(WaitForText(&window, 1017, QString::fromStdString(LoadString(10669))));
    EXPECT_EQ(Text(&window, 1382).toStdString(), "------------");
    for (const int id : kZunButtons)
        EXPECT_FALSE(Enabled(&window, id)) << id;
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(InstrumentWindowTest, ZunKeysSendTheirCommandsAndExplainRefusals) {
    auto zun = Add("zun3", 4, 100.0);
    CZunInstrument window(comm);
    window.SetAddress(4);
    ShowWindow(window);
    ASSERT_TRUE(WaitForText(&window, 1386, QStringLiteral("100.00")));
    ASSERT_TRUE(window.GrossShown());

    struct Step {
        const char* name;
        std::function<void()> before;
        int key;
        int coil;
        std::string refusal; // empty: accepted
        std::string label;   // the gross/net label afterwards
    };
    const std::string gross = LoadString(300);
    const std::string net = LoadString(301);
    // Order matters: the tare in step 2 puts the window in net mode for steps 3 and 4, and the
    // motion set in step 5 is cleared in step 6. GRNET writes coil 10 toward net and coil 9 back
    // to gross.
    const Step steps[] = {
        {"GRNET without a tare", [] {}, 1179, 10, CommandErrorText(126), gross},
        {"TARE takes the gross as tare", [] {}, 1178, 7, "", net},
        {"ZERO in net mode", [] {}, 1180, 8, CommandErrorText(122), net},
        {"GRNET back to gross", [] {}, 1179, 9, "", gross},
        {"TARE while the load moves", [&] { zun->SetMotion(true); }, 1178, 7, CommandErrorText(120),
         gross},
        {"ZERO far from zero", [&] { zun->SetMotion(false); }, 1180, 8, CommandErrorText(123),
         gross},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        // Prompts and the coil log are cleared so each step sees only its own click.
        prompter.Clear();
        zun->ClearLog();
        Click(&window, step.key);
        // Exactly one coil is written per click, whether it is accepted or refused.
        ASSERT_EQ(Coils(*zun), std::vector<int>{step.coil});
        if (step.refusal.empty()) {
            EXPECT_EQ(AcceptedCoils(*zun), std::vector<int>{step.coil});
            EXPECT_TRUE(prompter.Prompts().empty());
        } else {
            EXPECT_TRUE(AcceptedCoils(*zun).empty());
            ASSERT_EQ(prompter.Texts(), std::vector<std::string>{step.refusal});
            // Refusals are shown with the error icon.
            EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
        }
        // The gross/net label is checked after each step, refused or not.
        WaitForText(&window, 1184, QString::fromStdString(step.label));
        EXPECT_TRUE(window.IsPolling());
    }
    // After the tare: the net weight is 0 and shown as the displayed weight until switched back.
    EXPECT_EQ(Text(&window, 1385), QStringLiteral("0.00"));
}

TEST_F(InstrumentWindowTest, ChangeWritesALevelWhileThePollGoesOn) {
    auto orv = Add("orv3", 6, 420.0);
    orv->SetLevel(1, 500.0F);
    COrvInstrument window(comm);
    window.SetAddress(6);
    ShowWindow(window);
    ASSERT_TRUE(WaitForText(&window, 1008, QStringLiteral("500.0")));

    QString caption;
    QString initial;
    bool polledMeanwhile = false;
    bool openAfterRefusal = false;
    // The entry dialog runs modally from the Change click, so the whole exchange happens in this
    // handler.
    test::OnNextModal<CFloatValueToInstr>([&](CFloatValueToInstr* entry) {
        caption = entry->windowTitle();
        auto* edit = FindControl<QLineEdit>(entry, ctl::kValueEntry);
        initial = edit->text();
        // The window's poll runs on under the entry.
        orv->SetWeight(450.0);
        polledMeanwhile = WaitForText(&window, 1010, QStringLiteral("450.0"));
        // A value above capacity is refused and the entry stays open for another try.
        edit->setText(QStringLiteral("1500")); // above the capacity
        Click(entry, 1);
        openAfterRefusal = entry->isVisible();
        edit->setText(QStringLiteral("640.5"));
        Click(entry, 1);
    });
    // Button 1013 changes level 1 and 1014 changes level 2.
    Click(&window, 1013);
    EXPECT_EQ(caption.toStdString(), LoadString(10120));
    EXPECT_EQ(initial, QStringLiteral("500.0"));
    EXPECT_TRUE(polledMeanwhile);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{CommandErrorText(101)});
    // Only the second value, 640.5, reaches the instrument.
    EXPECT_EQ(orv->Level(1), 640.5F);
    EXPECT_TRUE(window.IsPolling());
    WaitForText(&window, 1008, QStringLiteral("640.5"));
    EXPECT_EQ(orv->State(), sim::state::kNormal) << "no remote set-up mode";

    // The ZUN's second level, cancelled once, then written.
    auto zun = Add("zun3", 4, 100.0);
    CZunInstrument zunWindow(comm);
    zunWindow.SetAddress(4);
    ShowWindow(zunWindow);
    ASSERT_TRUE(WaitForText(&zunWindow, 1009, QStringLiteral("400.00")));
    // Button 2 cancels the entry, and level 2 keeps 400.
    test::OnNextModal<CFloatValueToInstr>([&](CFloatValueToInstr* entry) { Click(entry, 2); });
    Click(&zunWindow, 1014);
    EXPECT_EQ(zun->Level(2), 400.0F);
    test::OnNextModal<CFloatValueToInstr>([&](CFloatValueToInstr* entry) {
        caption = entry->windowTitle();
        FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("355.25"));
        Click(entry, 1);
    });
    Click(&zunWindow, 1014);
    EXPECT_EQ(caption.toStdString(), LoadString(10121));
    EXPECT_EQ(zun->Level(2), 355.25F);
    WaitForText(&zunWindow, 1009, QStringLiteral("355.25"));
}

TEST_F(InstrumentWindowTest, DialogsOverTheWindowSuspendThePoll) {
    Add("orv3", 2, 300.0);
    COrvInstrument window(comm);
    window.SetAddress(2);
    ShowWindow(window);
    ASSERT_TRUE(WaitForText(&window, 1010, QStringLiteral("300.0")));

    const auto answered = bus.RequestsAnswered();
    bool pollingInside = true;
    // Polling is off while the function runs and back on afterwards.
    window.RunWithPollSuspended(0, [&] { pollingInside = window.IsPolling(); });
    EXPECT_FALSE(pollingInside);
    EXPECT_TRUE(window.IsPolling());
    // An interval of 0 asks for a refresh as soon as the event loop runs.
    EXPECT_EQ(window.PollIntervalMs(), 0) << "a refresh at once, as after editing the set-up";
    // Nothing has been sent yet, because the event loop has not run since the poll was resumed.
    EXPECT_EQ(bus.RequestsAnswered(), answered);
    // After the immediate refresh, the interval goes back to the usual 200 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.PollIntervalMs() == 200; }, kWaitMs));

    // Backup and restore run their dialogs with the poll stopped and start it again after 200 ms
    // (the set-up buttons open the sheet, orv_setup_sheet_test).
    int dialogs = 0;
    const auto whilePollStopped = [&](QDialog* dialog) {
        ++dialogs;
        EXPECT_FALSE(window.IsPolling());
        // Rejecting ends each dialog's modal loop so the click returns.
        dialog->reject();
    };
    test::OnNextModal<CBackupInstr>(whilePollStopped);
    // 1011 runs the backup dialog and 1012 the restore dialog.
    Click(&window, 1011);
    test::OnNextModal<CRestoreInstr>(whilePollStopped);
    Click(&window, 1012);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_TRUE(window.IsPolling());
    EXPECT_EQ(window.PollIntervalMs(), 200);
}

// The trend follows a weight ramp from the window's own poll: its last points are what the window
// showed, and with the trend open every request on the line is still the poll's. The weight's
// unit is the set-up's measurement unit, read once as the trend opens.
TEST_F(InstrumentWindowTest, TrendFollowsTheRampFromTheWindowsOwnPoll) {
    auto orv = Add("orv3", 12, 100.0);
    COrvInstrument window(comm);
    window.SetAddress(12);
    window.SetTypeIndex(1);
    ShowWindow(window);
    // Clears the log so that only requests made with the trend open are counted.
    line.ClearExchanges();
    Click(&window, ctl::kTrendButton);
    ASSERT_NE(window.TrendDialog(), nullptr);
    EXPECT_TRUE(window.TrendDialog()->isVisible());
    // The simulated ORV's measurement unit is delivered as 2, "kg": the set-up's first register
    // and the unit's slot are read once, beside the poll.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.Trend().Series()[0].Unit() == "kg"; }, kWaitMs));
    std::vector<int> unitReads;
    for (const auto& exchange : line.Exchanges()) {
        // Rebuilds the register number from bytes 2 and 3 of the request, the start address high
        // byte first, plus 40001. For example, bytes 0x00 and 0x10 give 40017.
        const int first = 40001 + (exchange.request[2] << 8 | exchange.request[3]);
        // Poll reads are filtered out, leaving the trend's own reads.
        if (first != reg::kLiveBlock && first != reg::kProgramInfo)
            unitReads.push_back(first);
    }
    // Exactly two unit reads, in this order, and no more.
    EXPECT_EQ(unitReads,
              (std::vector<int>{reg::kIdentFirstNormalSetUp,
                                sim::reg::kFirstNormalSetup + 2 * orv_slot::kMeasurementUnit}));

    line.ClearExchanges();
    Click(&window, ctl::kTrendButton); // shown again: the unit is known and not asked again
    for (const double weight : {101.5, 103.0, 104.5}) {
        orv->SetWeight(weight);
        // The window shows the weight with one decimal, so 101.5 must appear as "101.5".
        const QString shown = QString::number(weight, 'f', 1);
        ASSERT_TRUE(WaitForText(&window, 1010, shown));
        const TrendSeries& series = window.Trend().Series()[0];
        ASSERT_FALSE(series.Points().empty());
        // Each new weight is the trend's last point once the window has shown it.
        EXPECT_DOUBLE_EQ(series.Points().back().value, weight) << "the point the window showed";
        EXPECT_EQ(series.Decimals(), 1);
    }
    const TrendSeries& signal = window.Trend().Series()[1];
    EXPECT_EQ(signal.Unit(), "mV/V");
    // The signal series follows the value in field 1004.
    EXPECT_NEAR(signal.Points().back().value, std::stod(Text(&window, 1004).toStdString()), 1e-9);
    ASSERT_FALSE(line.Exchanges().empty());
    for (const auto& exchange : line.Exchanges()) {
        // Reads of the live block and of the program text, nothing else.
        ASSERT_GE(exchange.request.size(), 4U);
        // Function code 3, a read of holding registers.
        EXPECT_EQ(exchange.request[1], 3);
        const int first = 40001 + (exchange.request[2] << 8 | exchange.request[3]);
        EXPECT_TRUE(first == reg::kLiveBlock || first == reg::kProgramInfo) << first;
    }
    Click(&window, 2);
    // The trend is hidden together with its window.
    EXPECT_FALSE(window.TrendDialog()->isVisible()) << "closes with its window";
}

// A unit that cannot be read leaves the weights without one, without a word; the next opening of
// the trend asks again.
TEST_F(InstrumentWindowTest, TrendAsksForTheUnitAgainAfterAFailedRead) {
    Add("orv3", 12, 100.0);
    COrvInstrument window(comm);
    window.SetAddress(12);
    window.SetTypeIndex(1);
    ShowWindow(window);
    // One exception reply at address 12, used by the trend's unit read.
    bus.InjectFault(sim::Fault::Exception(2), 1, 12);
    Click(&window, ctl::kTrendButton);
    // Gives the failed read time to be tried and used up.
    QTest::qWait(100);
    EXPECT_EQ(bus.PendingFaults(), 0);
    EXPECT_EQ(window.Trend().Series()[0].Unit(), "");
    // The signal's unit does not depend on the failed read.
    EXPECT_EQ(window.Trend().Series()[1].Unit(), "mV/V");
    EXPECT_TRUE(prompter.Prompts().empty());
    // Opening the trend again repeats the unit read, which now succeeds.
    Click(&window, ctl::kTrendButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.Trend().Series()[0].Unit() == "kg"; }, kWaitMs));
}

} // namespace
} // namespace pondix
