// The instrument list opens the family's live window on a double-click, with its own polling
// stopped until the window closes.
#include "frame_fixture.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "selection/select_addr_dialog.h"
#include "sim/families.h"
#include "sim/miv_instrument.h"
#include "windows/miv_instrument_window.h"
#include "windows/orv_instrument_window.h"
#include "windows/zun_instrument_window.h"

#include <QLineEdit>
#include <QPushButton>

namespace pondix::test {
namespace {

class InstrumentWindowFromListTest : public FrameTest {};

// The handler runs when the next modal Window appears, after CheckWindow has returned. For that
// reason caption, field and weight are copied into it, while view and seen must outlive the
// dialog.
template <class Window>
void CheckWindow(CPondixView& view, const QString& caption, int weightField, const QString& weight,
                 bool& seen) {
    OnNextModal<Window>([&view, caption, weightField, weight, &seen](Window* window) {
        seen = true;
        EXPECT_EQ(window->windowTitle(), caption);
        // The list's own polling has to be stopped for as long as the window polls.
        EXPECT_FALSE(view.IsPolling()) << "the list waits while the window runs";
        EXPECT_TRUE(window->IsPolling());
        // The window reads the weight on its own timer, so the text is waited for, up to 5
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return FindControl<QLineEdit>(window, weightField)->text() == weight; }, 5000))
            << FindControl<QLineEdit>(window, weightField)->text().toStdString();
        // Button 2 closes the window, which ends the modal loop and lets the double-click return.
        QTest::mouseClick(FindControl<QPushButton>(window, 2), Qt::LeftButton);
    });
}

TEST_F(InstrumentWindowFromListTest, DoubleClickRunsTheFamilysWindow) {
    auto orv = bus.Add(1, sim::MakeWeighingInstrument("orv5p", 1));
    // No noise keeps the shown weight exactly at the value set.
    orv->SetNoise(0);
    orv->SetWeight(2500.0);
    auto zun = bus.Add(4, sim::MakeWeighingInstrument("zun3", 4));
    zun->SetNoise(0);
    zun->SetWeight(12.5);
    Watch({1, 4});
    Open();
    Pass();
    // The first column shows the family name with two leading spaces.
    ASSERT_EQ(Cell(0, 0), "  ORV 5P");
    ASSERT_EQ(Cell(1, 0), "  ZUN 3");

    bool orvSeen = false;
    CheckWindow<COrvInstrument>(View(), QStringLiteral("ORV 5P, address 1"), 1010,
                                QStringLiteral("2500"), orvSeen);
    DoubleClickRow(0);
    EXPECT_TRUE(orvSeen);
    // Closing the window resumes the list's polling.
    EXPECT_TRUE(View().IsPolling());

    bool zunSeen = false;
    CheckWindow<CZunInstrument>(View(), QStringLiteral("ZUN 3, address 4"), 1386,
                                QStringLiteral("12.50"), zunSeen);
    DoubleClickRow(1);
    EXPECT_TRUE(zunSeen);
    EXPECT_TRUE(View().IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(InstrumentWindowFromListTest, MivWindowFromTheListAndFromSelectInstrument) {
    auto miv = bus.Add(3, sim::MakeMivInstrument(3));
    miv->SetNoise(0);
    miv->SetWeight(42.5);
    Watch({3});
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  MIV 3");

    bool fromList = false;
    CheckWindow<CMivInstrument>(View(), QStringLiteral("MIV 3, address 3"), 1174,
                                QStringLiteral("42.50"), fromList);
    DoubleClickRow(0);
    EXPECT_TRUE(fromList);
    EXPECT_TRUE(View().IsPolling());

    // "Select &instrument..." with the address typed in.
    miv->SetWeight(43.75);
    bool fromSelection = false;
    // The window check is armed only once the address dialog is up, so it applies to the window
    // opened after that dialog's OK.
    OnNextModal<CSelectAddrDialog>([&](CSelectAddrDialog* select) {
        CheckWindow<CMivInstrument>(View(), QStringLiteral("MIV 3, address 3"), 1174,
                                    QStringLiteral("43.75"), fromSelection);
        FindControl<QLineEdit>(select, 1000)->setText("3");
        FindControl<QPushButton>(select, 1)->click();
    });
    // Triggers the frame command that the comment above names.
    frame->Command(32773)->trigger();
    EXPECT_TRUE(fromSelection);
    EXPECT_TRUE(View().IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix::test
