// The instrument list opens the family's live window on a double-click, with its own polling
// stopped until the window closes.
#include "frame_fixture.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "sim/families.h"
#include "windows/orv_instrument_window.h"
#include "windows/zun_instrument_window.h"

#include <QLineEdit>
#include <QPushButton>

namespace pondix::test {
namespace {

class InstrumentWindowFromListTest : public FrameTest {};

template <class Window>
void CheckWindow(CPondixView& view, const QString& caption, int weightField, const QString& weight,
                 bool& seen) {
    OnNextModal<Window>([&view, caption, weightField, weight, &seen](Window* window) {
        seen = true;
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_FALSE(view.IsPolling()) << "the list waits while the window runs";
        EXPECT_TRUE(window->IsPolling());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return FindControl<QLineEdit>(window, weightField)->text() == weight; }, 5000))
            << FindControl<QLineEdit>(window, weightField)->text().toStdString();
        QTest::mouseClick(FindControl<QPushButton>(window, 2), Qt::LeftButton);
    });
}

TEST_F(InstrumentWindowFromListTest, DoubleClickRunsTheFamilysWindow) {
    auto orv = bus.Add(1, sim::MakeWeighingInstrument("orv5p", 1));
    orv->SetNoise(0);
    orv->SetWeight(2500.0);
    auto zun = bus.Add(4, sim::MakeWeighingInstrument("zun3", 4));
    zun->SetNoise(0);
    zun->SetWeight(12.5);
    Watch({1, 4});
    Open();
    Pass();
    ASSERT_EQ(Cell(0, 0), "  ORV 5P");
    ASSERT_EQ(Cell(1, 0), "  ZUN 3");

    bool orvSeen = false;
    CheckWindow<COrvInstrument>(View(), QStringLiteral("ORV 5P, address 1"), 1010,
                                QStringLiteral("2500"), orvSeen);
    DoubleClickRow(0);
    EXPECT_TRUE(orvSeen);
    EXPECT_TRUE(View().IsPolling());

    bool zunSeen = false;
    CheckWindow<CZunInstrument>(View(), QStringLiteral("ZUN 3, address 4"), 1386,
                                QStringLiteral("12.50"), zunSeen);
    DoubleClickRow(1);
    EXPECT_TRUE(zunSeen);
    EXPECT_TRUE(View().IsPolling());
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix::test
