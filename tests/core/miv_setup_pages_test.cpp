// The rules of the MIV set-up pages over model states, and the show-mode group cycle: which rows
// show a value, which are blank and disabled, hidden or marked, and which group each tick reads.
// The expected layouts are those of the MIV pages' description: the locks and codes, the four
// ports' modes, the level sources, the filter type, the analogue output sources, the activity
// types, the special parameters and the calibration types.
#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "setup/miv_setup_pages.h"
#include "setup/setup_session.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pondix {
namespace {

using Values = std::vector<std::pair<int, float>>;

class MivPagesTest : public test::SimLineFixture {
protected:
    const SetUpPageDef& Page(const char* className) {
        for (const SetUpPageDef& page : MivSetUpPages()) {
            if (std::string(page.className) == className)
                return page;
        }
        ADD_FAILURE() << className;
        return MivSetUpPages().front();
    }
    PageView View(const char* className, const Values& values, PageContext context = {}) {
        for (const auto& [slot, value] : values)
            model.SetValue(slot, value);
        context.typeIndex = kTypeMiv3;
        context.editMode = true;
        return ComputePageView(model, Page(className), context, false);
    }
    // The row of a normal slot.
    static const RowView& Row(const PageView& view, int slot) {
        for (const RowView& row : view.rows) {
            if (row.slot == slot && row.group == SlotGroup::Value)
                return row;
        }
        ADD_FAILURE() << "no row of slot " << slot;
        return view.rows.front();
    }
    // Which of the slots first..last apply, as a string of 1 and 0.
    static std::string Applying(const PageView& view, int first, int last) {
        std::string flags;
        for (int slot = first; slot <= last; ++slot)
            flags += Row(view, slot).enabled ? '1' : '0';
        return flags;
    }

    CMivSetup model{comm};
};

TEST_F(MivPagesTest, CodesAreNeverShownAndApplyOnlyWithTheirLocks) {
    struct Case {
        float operatorLock, setUpLock;
        const char* operatorCode; // what the operator code's edit shows
        const char* setUpCode;
    } const cases[] = {
        {1, 1, "* * * *", "* * * *"},
        {0, 1, "", "* * * *"},
        {1, 0, "* * * *", ""},
    };
    for (const Case& c : cases) {
        const PageView view = View("CMivSetUpGeneralPropPage",
                                   {{10, c.operatorLock}, {11, 1234}, {12, c.setUpLock}, {13, 56}});
        EXPECT_EQ(Row(view, 11).value, c.operatorCode);
        EXPECT_EQ(Row(view, 13).value, c.setUpCode);
        EXPECT_EQ(Row(view, 11).enabled, c.operatorLock == 1);
        EXPECT_EQ(Row(view, 13).enabled, c.setUpLock == 1);
        EXPECT_EQ(Row(view, 11).entry, RowEntry::Code) << "the entry starts empty";
    }
    model.SetValue(10, 1);
    const PageView dashes =
        ComputePageView(model, Page("CMivSetUpGeneralPropPage"), {kTypeMiv3, false}, true);
    EXPECT_EQ(Row(dashes, 11).value, kSetUpDashes);
}

TEST_F(MivPagesTest, CommunicationRowsFollowThePortModes) {
    // Modes: 0 not in use, 1 Modbus, 2 Modbus auto, 3 external display, 4 printer, 6 special,
    // 7 I/O bus (COM2 only). Slots 57-78: address; COM1 mode, baud, format; COM2 mode, baud,
    // format; COM3 mode, baud, format, position; COM4 mode, baud, format, position; display mode
    // and format; printer positions 1-4 and linefeeds.
    struct Case {
        const char* what;
        float com1, com2, com3, com4;
        const char* applying; // slots 57-78
    } const cases[] = {
        {"COM2 Modbus, COM3 printer: COM3 needs the I/O bus", 1, 1, 4, 0,
         "1111111"
         "0000"
         "0000"
         "00"
         "00000"},
        {"COM2 I/O bus, COM3 Modbus auto: position only", 0, 7, 2, 0,
         "1100110"
         "1001"
         "1000"
         "00"
         "00000"},
        {"COM2 I/O bus, COM4 special: display and printer", 0, 7, 0, 6,
         "1100110"
         "1000"
         "1111"
         "11"
         "11111"},
        {"COM1 printer", 4, 0, 0, 0,
         "1111100"
         "0000"
         "0000"
         "00"
         "11111"},
        {"COM1 external display", 3, 0, 0, 0,
         "1111100"
         "0000"
         "0000"
         "11"
         "00000"},
    };
    for (const Case& c : cases) {
        const PageView view =
            View("CMivSetUpCommPropPage", {{58, c.com1}, {61, c.com2}, {64, c.com3}, {68, c.com4}});
        EXPECT_EQ(Applying(view, 57, 78), c.applying) << c.what;
        EXPECT_EQ(Row(view, 64).value, c.com2 == 7 ? model.GetValueText(64) : "") << c.what;
    }
}

TEST_F(MivPagesTest, LevelRowsApplyWhileTheLevelIsInUse) {
    // Sources: 0 "Not in use", 1 gross, 10 "Offset level 1" (levels 2-8).
    struct Case {
        const char* what;
        float level1, level2;
        const char* applying; // slots 79-84: source, configuration, hysteresis of levels 1, 2
    } const cases[] = {
        {"both in use", 1, 1, "111111"},
        {"level 1 not in use", 0, 1, "100111"},
        {"offset level 1 without level 1", 0, 10, "100100"},
        {"offset level 1 with level 1", 1, 10, "111111"},
    };
    for (const Case& c : cases) {
        const PageView view = View("CMivSetUpLevelPropPage", {{79, c.level1}, {82, c.level2}});
        EXPECT_EQ(Applying(view, 79, 84), c.applying) << c.what;
        if (c.applying[5] == '0') {
            EXPECT_EQ(Row(view, 84).unit, "") << c.what;
        }
        EXPECT_TRUE(Row(view, 103).enabled && Row(view, 104).enabled) << "setpoints always";
    }
}

TEST_F(MivPagesTest, CalibParamAnalogueAndFlowRateRules) {
    // Filter type 3 "Special" alone has the filter time's ">>"; the value is always shown.
    PageView view = View("CMivSetUpCalibParamPropPage",
                         {{18, 1}, {19, 200}, {26, 0}, {27, 310}, {28, 1}, {29, 2}});
    EXPECT_FALSE(Row(view, 19).buttonShown);
    EXPECT_EQ(Row(view, 19).value, model.GetValueText(19));
    EXPECT_EQ(Applying(view, 26, 29), "1011") << "overload check off, zero-tracking on";
    EXPECT_EQ(Row(view, 27).value, "");
    view = View("CMivSetUpCalibParamPropPage", {{18, 3}, {26, 1}, {28, 0}});
    EXPECT_TRUE(Row(view, 19).buttonShown);
    EXPECT_EQ(Applying(view, 26, 29), "1110");

    // Output 2 without a source: its six further rows are blank; output 1 is unaffected.
    view = View("CMivSetUpAnalogOutpPropPage", {{141, 1}, {148, 0}});
    EXPECT_EQ(Applying(view, 141, 154), "1111111"
                                        "1000000");
    EXPECT_EQ(Row(view, 150).unit, "");
    view = View("CMivSetUpAnalogOutpPropPage", {{141, 0}, {148, 2}});
    EXPECT_EQ(Applying(view, 141, 154), "1000000"
                                        "1111111");

    // The derivation time is entered only without the automatic derivation time.
    EXPECT_TRUE(Row(View("CMivSetUpFlowRatePropPage", {{155, 0}}), 158).buttonShown);
    EXPECT_FALSE(Row(View("CMivSetUpFlowRatePropPage", {{155, 1}}), 158).buttonShown);
}

TEST_F(MivPagesTest, BatchingShowsNamesOfUsedActivitiesOnly) {
    for (int k = 1; k <= kMivActivityCount; ++k) {
        model.SetValue({SlotGroup::Batch, miv_batch::Slot(k, miv_batch::kActivityType)},
                       k == 3 ? 0.0F : 1.0F);
        model.SetText({SlotGroup::String, k - 1}, "Name " + std::to_string(k));
    }
    model.SetValue({SlotGroup::Batch, miv_batch::kBatchEndMode}, 1.0F);
    const PageView view = View("CMivSetUpBatchPropPage", {});
    ASSERT_EQ(view.rows.size(), 4U + 2 * kMivActivityCount);
    EXPECT_EQ(view.rows[3].value, model.GetValueText({SlotGroup::Batch, miv_batch::kBatchEndMode}));
    EXPECT_EQ(view.rows[3].group, SlotGroup::Batch);
    for (int k = 1; k <= kMivActivityCount; ++k) {
        const RowView& type = view.rows[4 + 2 * static_cast<std::size_t>(k - 1)];
        const RowView& name = view.rows[5 + 2 * static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(type.value, LoadString(k == 3 ? 15200 : 15201)) << k; // "Not used", "Weigh in"
        EXPECT_EQ(type.entry, RowEntry::BatchActivity);
        EXPECT_EQ(name.value, k == 3 ? "" : "Name " + std::to_string(k)) << k;
    }
}

TEST_F(MivPagesTest, SpecialMenuShowsTheInstrumentsParametersOnly) {
    auto miv = sim::MakeMivInstrument(3);
    std::vector<sim::SpecialParameter> five;
    for (int k = 1; k <= 5; ++k)
        five.push_back({"Special " + std::to_string(k), "kg", 1, static_cast<float>(k), 0, 99});
    miv->SetSpecialGroup(sim::miv_reg::kSpecialSetupOffset, five);
    bus.Add(3, miv);
    ASSERT_EQ(model.Init(3, "", kNoOwner), 1);
    ASSERT_EQ(model.ReadAll(false, kNoOwner), 1);
    const PageView view = View("CMivSetUpCustomPropPage", {});
    for (std::size_t row = 0; row < view.rows.size(); ++row)
        EXPECT_EQ(view.rows[row].visible, row < 5) << row;
    EXPECT_EQ(PageLabels(model, Page("CMivSetUpCustomPropPage"))[4], "Special 5");
    EXPECT_EQ(view.rows[4].value, "5.0");
    EXPECT_EQ(view.rows[4].unit, "kg");
}

// The calibration rows: the type row comes first, then sixteen rows.
class MivCalibrationLayoutTest : public MivPagesTest {
protected:
    PageView Calibration(float type, const Values& values, PageContext context = {}) {
        Values all = {{32, type}};
        all.insert(all.end(), values.begin(), values.end());
        return View("CMivSetUpCalibPropPage", all, context);
    }
    static std::vector<int> Slots(const PageView& view) {
        std::vector<int> slots;
        for (std::size_t i = 1; i < view.rows.size(); ++i)
            slots.push_back(view.rows[i].visible ? view.rows[i].slot : -1);
        return slots;
    }
    static std::string Flags(const PageView& view, bool RowView::*flag) {
        std::string flags;
        for (std::size_t i = 1; i < view.rows.size(); ++i)
            flags += view.rows[i].*flag ? '1' : '0';
        return flags;
    }
};

TEST_F(MivCalibrationLayoutTest, EachTypeShowsItsSlots) {
    struct Case {
        float type;
        std::vector<int> slots; // rows 1-16
        const char* buttons;    // rows with a ">>"
    } const cases[] = {
        {0, {33, 34, 35, 36, 37, 38, 39, 54, 55, 56, -1, -1, -1, -1, -1, -1}, "1111111111000000"},
        {1, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 56}, "1111111000000111"},
        {2, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 56}, "1111111111111111"},
        {3, {33, 53, 54, 55, 56, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "1111100000000000"},
    };
    for (const Case& c : cases) {
        const PageView view = Calibration(c.type, {{34, 4}, {40, 6}});
        EXPECT_EQ(Slots(view), c.slots) << c.type;
        EXPECT_EQ(Flags(view, &RowView::buttonShown), c.buttons) << c.type;
        EXPECT_EQ(view.info, "") << c.type;
    }
    // Shunt: row 3 measures with the resistor, row 4 sets zero from "0.0" with the live weight.
    const PageView shunt = Calibration(3, {});
    EXPECT_EQ(shunt.rows[3].entry, RowEntry::ShuntSignal);
    EXPECT_EQ(shunt.rows[4].entry, RowEntry::SetZero);
    EXPECT_TRUE(shunt.rows[4].liveWeight);
}

TEST_F(MivCalibrationLayoutTest, TransducersAndPointsInUseDecideWhatIsOpen) {
    struct Case {
        const char* what;
        float type;
        Values values;
        bool liveOk;
        const char* enabled;        // rows 1-16
        const char* buttonsEnabled; // rows 1-16
    } const cases[] = {
        {"three transducers", 0, {{34, 3}}, true, "1111110111111111", "1111111111111111"},
        {"one transducer", 0, {{34, 1}}, true, "1111000111111111", "1111111111111111"},
        {"table, three points", 2, {{40, 3}}, true, "1111000111000111", "1111111111111111"},
        {"deadweight, six points", 1, {{40, 6}}, true, "1111111111111111", "1111111111111111"},
        {"table, live read failed", 2, {{40, 2}}, false, "1110000110000111", "1000000000000111"},
    };
    for (const Case& c : cases) {
        const PageView view = Calibration(c.type, c.values, {0, true, c.liveOk, 0});
        EXPECT_EQ(Flags(view, &RowView::enabled), c.enabled) << c.what;
        EXPECT_EQ(Flags(view, &RowView::buttonEnabled), c.buttonsEnabled) << c.what;
    }
}

TEST_F(MivCalibrationLayoutTest, DeadweightMarksThePointsNotStored) {
    // Status 5: bits 0 and 2, points 1 and 3.
    PageView view = Calibration(1, {{40, 6}}, {0, true, true, 5});
    for (int n = 1; n <= 6; ++n) {
        const std::string label = model.GetLabel(40 + n);
        EXPECT_EQ(view.rows[1 + static_cast<std::size_t>(n)].label,
                  n == 1 || n == 3 ? "* " + label : label)
            << n;
    }
    EXPECT_EQ(view.info, LoadString(str::kCalibrationPointNotStored));
    // The table and the other types mark nothing.
    view = Calibration(2, {}, {0, true, true, 5});
    EXPECT_EQ(view.rows[2].label, model.GetLabel(41));
    EXPECT_EQ(view.info, "");
}

// The show-mode cycle reads one group per tick, skipping the groups the instrument lacks.
class MivCycleTest : public test::SimLineFixture {};

TEST_F(MivCycleTest, OneGroupPerTickInTheOrderNormalBatchSpecialStrings) {
    struct Group {
        int first;     // 0: the tick reads nothing
        int registers; // the group's extent
    };
    constexpr Group kNormal = {41000, 2 * 159};
    constexpr Group kBatch = {41400, 2 * 154};
    constexpr Group kSpecial = {41338, 2 * 2};
    constexpr Group kStrings = {44600, 6 * 16};
    struct Case {
        const char* what;
        int address;
        bool specials;
        std::vector<Group> ticks;
    } const cases[] = {
        {"every group", 3, true, {kNormal, kBatch, kSpecial, kStrings}},
        {"no special parameters", 4, false, {kNormal, kBatch, {0, 0}, kStrings}},
    };
    for (const Case& c : cases) {
        auto miv = sim::MakeMivInstrument(c.address);
        if (!c.specials)
            miv->SetSpecialGroup(sim::miv_reg::kSpecialSetupOffset, {});
        bus.Add(c.address, miv);
        CMivSetup model(comm);
        ASSERT_EQ(model.Init(c.address, "", kNoOwner), 1);
        int step = 1;
        for (const Group& expected : c.ticks) {
            miv->ClearLog();
            const std::optional<bool> tick = ReadShowStep(model, step, kNoOwner);
            EXPECT_EQ(tick.has_value(), expected.first != 0) << c.what;
            EXPECT_EQ(tick.value_or(false), expected.first != 0) << c.what;
            const auto reads = miv->Reads();
            ASSERT_EQ(reads.empty(), expected.first == 0) << c.what;
            int registers = 0;
            for (const auto& read : reads) { // the group alone: no texts, no other group
                EXPECT_GE(read.reg, expected.first) << c.what;
                EXPECT_LE(read.reg + read.count, expected.first + expected.registers) << c.what;
                registers += read.count;
            }
            EXPECT_EQ(registers, expected.registers) << c.what;
        }
        EXPECT_EQ(step, 1) << "the cycle starts again";
    }
}

} // namespace
} // namespace pondix
