// The rules of the ORV set-up pages over model states: which rows show a value, which are blank
// and disabled or hidden, and what the calibration rows and the Diagnostics page show. The
// expected layouts are those of the ORV pages' description: level sources, the security lock,
// the analogue output types, the serialport modes, the calibration methods and transducer counts.
#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/calibration_live.h"
#include "setup/miv_setup.h"
#include "setup/miv_setup_pages.h"
#include "setup/orv_setup.h"
#include "setup/orv_setup_pages.h"
#include "setup/zun_setup.h"
#include "setup/zun_setup_pages.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace pondix {
namespace {

namespace s = orv_slot;

class OrvPagesTest : public test::SimLineFixture {
protected:
    const SetUpPageDef& Page(const char* className) {
        for (const SetUpPageDef& page : OrvSetUpPages()) {
            if (std::string(page.className) == className)
                return page;
        }
        ADD_FAILURE() << className;
        return OrvSetUpPages().front();
    }
    PageView View(const char* className, int typeIndex = kTypeOrv3) {
        return ComputePageView(model, Page(className), {typeIndex, true}, false);
    }
    // Which rows are enabled, as a string of 1 and 0 (easier to read in a failure).
    static std::string Enabled(const PageView& view, std::size_t first = 0,
                               std::size_t count = 99) {
        std::string flags;
        for (std::size_t i = first; i < view.rows.size() && i < first + count; ++i)
            flags += view.rows[i].enabled ? '1' : '0';
        return flags;
    }

    COrvSetup model{comm};
};

TEST_F(OrvPagesTest, LevelRowsApplyOnlyWhileTheirSourceIsInUse) {
    struct Case {
        float level1Source, level2Source;
        const char* enabled; // rows 1-8
    } const cases[] = {
        {2, 2, "11111111"},
        {0, 2, "10011111"}, // level 1 "Not in use"
        {2, 0, "11111001"}, // level 2 "Not in use"
        {0, 0, "10011001"},
    };
    model.SetValue(s::kLevel2Value, 800.0F);
    for (const Case& c : cases) {
        model.SetValue(s::kLevel1Source, c.level1Source);
        model.SetValue(s::kLevel2Source, c.level2Source);
        const PageView view = View("COrvSetUpLevelPropPage");
        EXPECT_EQ(Enabled(view), c.enabled) << c.level1Source << " " << c.level2Source;
        if (c.level2Source == 0) {
            EXPECT_EQ(view.rows[5].value, "");
            EXPECT_EQ(view.rows[5].unit, "");
        } else {
            EXPECT_EQ(view.rows[5].value, model.GetValueText(s::kLevel2Value));
            EXPECT_EQ(view.rows[5].unit, model.GetDisplayedUnit());
        }
    }
}

TEST_F(OrvPagesTest, PasswordIsMaskedOrBlankAndTheOrv5PHasNoContrast) {
    model.SetValue(s::kPassword, 1234.0F);
    model.SetValue(s::kSecurityLock, 1.0F);
    PageView view = View("COrvSetUpGeneralPropPage");
    EXPECT_EQ(view.rows[6].value, "* * * *");
    EXPECT_TRUE(view.rows[6].enabled);
    EXPECT_TRUE(view.rows[2].visible);

    model.SetValue(s::kSecurityLock, 0.0F);
    view = View("COrvSetUpGeneralPropPage", kTypeOrv5P);
    EXPECT_EQ(view.rows[6].value, "");
    EXPECT_FALSE(view.rows[6].enabled);
    EXPECT_FALSE(view.rows[2].visible) << "display contrast";
    for (const RowView& row : view.rows)
        EXPECT_EQ(row.value.find("1234"), std::string::npos);
}

TEST_F(OrvPagesTest, FixedAnalogueOutputLeavesOnlyTheFixedValueAndTheAdjustRows) {
    struct Case {
        float type;
        const char* enabled; // rows 1-7
        const char* fixedUnit;
    } const cases[] = {
        {7, "1001011", "V"},  // "Fixed +/- 10 V"
        {6, "1001011", "mA"}, // "Fixed +/- 20 mA"
        {3, "1110111", ""},   // a ranged output: no fixed value
        {5, "1110111", ""},
    };
    for (const Case& c : cases) {
        model.SetValue(s::kAnalogueType, c.type);
        const PageView view = View("COrvSetUpAnalogOutpPropPage");
        EXPECT_EQ(Enabled(view), c.enabled) << c.type;
        EXPECT_EQ(view.rows[3].unit, c.fixedUnit) << c.type;
        EXPECT_EQ(view.rows[5].entry, RowEntry::AnalogueAdjust);
    }
}

TEST_F(OrvPagesTest, SerialportModeDecidesTheCommunicationRows) {
    struct Case {
        float mode;
        const char* enabled; // mode, baud rate, data format, address, ext. display format
    } const cases[] = {
        {0, "10000"}, {1, "11110"}, {2, "10010"}, // "Modbus auto": only the address
        {3, "11101"}, {4, "11111"}, {9, "10000"}, {-1, "10000"},
    };
    for (const Case& c : cases) {
        model.SetValue(s::kSerialPortMode, c.mode);
        EXPECT_EQ(Enabled(View("COrvSetUpCommPropPage")), c.enabled) << c.mode;
    }
}

TEST_F(OrvPagesTest, SpecialMenuShowsTheInstrumentsOwnParameters) {
    auto orv = Place("orv3", 1);
    orv->SetSpecialGroup(orv->Profile().specialSetupOffset,
                         {{"Flow", "t/h", 1, 12.5F, 0.0F, 100.0F},
                          {"Filter time", "ms", 0, 200.0F, 0.0F, 5000.0F},
                          {"Gain", "", 2, 1.25F, 0.0F, 10.0F}});
    ASSERT_EQ(model.Init(1, "", kNoOwner), 1);
    ASSERT_EQ(model.ReadSetup(true, false, kNoOwner), 1);
    const SetUpPageDef& page = Page("COrvSetUpCustomPropPage");
    const PageView view = ComputePageView(model, page, {kTypeOrv3, true}, false);
    const std::vector<std::string> labels = PageLabels(model, page);
    for (std::size_t k = 0; k < view.rows.size(); ++k)
        EXPECT_EQ(view.rows[k].visible, k < 3) << k;
    EXPECT_EQ(labels[1], "Filter time");
    EXPECT_EQ(view.rows[0].value, "12.5");
    EXPECT_EQ(view.rows[0].unit, "t/h");
    EXPECT_EQ(view.rows[2].value, "1.25");
}

TEST_F(OrvPagesTest, DiagnosticsUnitFollowsTheAnalogueOutputType) {
    const SetUpPageDef& page = Page("COrvSetUpDiagPropPage");
    ASSERT_NE(page.diagnostics, nullptr);
    struct Case {
        float type;
        const char* unit;
    } const cases[] = {{0, "mA"}, {3, "mA"}, {4, "V"},   {5, "V"},
                       {6, "mA"}, {7, "V"},  {8, "???"}, {-1, "mA"}};
    for (const Case& c : cases) {
        model.SetValue(s::kAnalogueType, c.type);
        EXPECT_EQ(DiagnosticsAnalogueUnit(model, *page.diagnostics), c.unit) << c.type;
    }
    // The model's own unit of the fixed output is another matter: empty for 0 - 10 V.
    model.SetValue(s::kAnalogueType, 5);
    EXPECT_EQ(model.GetUnit(s::kFixedAnalogue), "");
}

TEST(DiagnosticsTexts, InputsAndTestsReadOnOrOffAndTheForcedOutputHasItsDecimals) {
    DiagnosticsReading reading{true, {1.0F, 0.0F, 0.6F, -2.0F, 12.345F}};
    const auto texts = DiagnosticsTexts(reading, 2);
    EXPECT_EQ(texts[0], LoadString(str::kOn));
    EXPECT_EQ(texts[1], LoadString(str::kOff));
    EXPECT_EQ(texts[2], LoadString(str::kOff)) << "0.6 truncates to 0";
    EXPECT_EQ(texts[3], LoadString(str::kOn));
    EXPECT_EQ(texts[4], "12.35");
    EXPECT_EQ(TestRelayIndex(reading, 41364), 0);

    reading.ok = false;
    for (const std::string& text : DiagnosticsTexts(reading, 2))
        EXPECT_EQ(text, "----------");
    EXPECT_EQ(TestRelayIndex(reading, 41366), 0);
}

// The calibration rows: which slot each of the nine rows shows and what can be done with it.
class OrvCalibrationLayoutTest : public OrvPagesTest {
protected:
    PageView Calibration(float method, float transducers, float zeroOffset) {
        model.SetValue(s::kCalibrationType, method);
        model.SetValue(s::kTransducerCount, transducers);
        model.SetValue(s::kZeroOffset, zeroOffset);
        return View("COrvSetUpCalibPropPage");
    }
    static constexpr std::size_t kFirst = 6; // the left half's six rows come first
    static std::vector<int> Slots(const PageView& view) {
        std::vector<int> slots;
        for (std::size_t i = kFirst; i < view.rows.size(); ++i)
            slots.push_back(view.rows[i].visible ? view.rows[i].slot : -1);
        return slots;
    }
    static std::string Flags(const PageView& view, bool RowView::*flag) {
        std::string flags;
        for (std::size_t i = kFirst; i < view.rows.size(); ++i)
            flags += view.rows[i].*flag ? '1' : '0';
        return flags;
    }
};

TEST_F(OrvCalibrationLayoutTest, DataSheetRowsFollowTheTransducerCount) {
    struct Case {
        float transducers;
        const char* enabled; // rows 1-9: rated outputs 2-4 are rows 5-7
    } const cases[] = {
        {1, "111100011"}, {2, "111110011"}, {3, "111111011"},
        {4, "111111111"}, {0, "111111111"}, // a count outside 1-4 closes nothing
    };
    for (const Case& c : cases) {
        const PageView view = Calibration(0, c.transducers, 0.0F);
        EXPECT_EQ(Slots(view), (std::vector<int>{33, 34, 35, 36, 37, 38, 39, 44, 45}));
        EXPECT_EQ(Flags(view, &RowView::enabled), c.enabled) << c.transducers;
        EXPECT_EQ(Flags(view, &RowView::buttonShown), "111111111");
        EXPECT_EQ(view.rows[kFirst + 7].entry, RowEntry::SetZero);
        EXPECT_TRUE(view.rows[kFirst + 7].liveWeight);
        EXPECT_EQ(view.rows[kFirst].entry, RowEntry::Number);
        EXPECT_EQ(view.rows[kFirst].label, model.GetLabel(33));
    }
}

TEST_F(OrvCalibrationLayoutTest, DeadweightMeasuresPointsOnlyWithoutAZeroOffset) {
    PageView view = Calibration(1, 1, 0.0F);
    EXPECT_EQ(Slots(view), (std::vector<int>{40, 41, 42, 43, 44, 45, -1, -1, -1}));
    EXPECT_EQ(Flags(view, &RowView::buttonShown), "110011000") << "signals have no >>";
    EXPECT_EQ(Flags(view, &RowView::buttonEnabled), "111111111");
    EXPECT_EQ(view.rows[kFirst].entry, RowEntry::CalibrationPoint);
    EXPECT_EQ(view.rows[kFirst + 4].entry, RowEntry::SetZero);
    EXPECT_TRUE(view.rows[kFirst + 4].liveWeight);

    view = Calibration(1, 1, 0.5F);
    EXPECT_EQ(Flags(view, &RowView::buttonEnabled), "001111111");
    EXPECT_EQ(Flags(view, &RowView::enabled), "111111111");
}

TEST_F(OrvCalibrationLayoutTest, TableTakesEverythingByHandAndNeverDependsOnThePast) {
    // A data sheet layout with one transducer disables rows 5-7 first; the table then shows its
    // six rows all open, row 6 (zero offset) included.
    (void)Calibration(0, 1, 0.0F);
    const PageView view = Calibration(2, 1, 0.5F);
    EXPECT_EQ(Slots(view), (std::vector<int>{40, 41, 42, 43, 44, 45, -1, -1, -1}));
    EXPECT_EQ(Flags(view, &RowView::enabled), "111111111");
    EXPECT_EQ(Flags(view, &RowView::buttonEnabled), "111111111");
    for (std::size_t i = kFirst; i < kFirst + 4; ++i)
        EXPECT_EQ(view.rows[i].entry, RowEntry::Number) << i;
}

TEST_F(OrvCalibrationLayoutTest, UnknownMethodShowsNoRowsAndDashesCoverEveryValue) {
    EXPECT_EQ(Slots(Calibration(3, 1, 0.0F)),
              (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1}));
    model.SetValue(s::kCalibrationType, 1.0F);
    const PageView view =
        ComputePageView(model, Page("COrvSetUpCalibPropPage"), {kTypeOrv3, false}, true);
    for (const RowView& row : view.rows)
        EXPECT_EQ(row.value, "----------");
}

// A password or code is never shown, not even in its entry: every row of the three families that
// writes one of the family's password slots opens an entry that starts empty. Each password slot
// must be on some page, so the test cannot pass on a table that lost its row.
TEST_F(OrvPagesTest, EveryCodeRowOfTheThreeFamiliesStartsItsEntryEmpty) {
    CZunSetup zun{comm};
    CMivSetup miv{comm};
    struct Family {
        const char* name;
        const CSetUpModel& model;
        std::span<const SetUpPageDef> pages;
        int typeIndex;
        std::vector<int> passwordSlots;
    } const families[] = {
        {"ORV", model, OrvSetUpPages(), kTypeOrv3, {s::kPassword}},
        {"ZUN", zun, ZunSetUpPages(), kTypeZun3, {zun_slot::kPassword}},
        {"MIV", miv, MivSetUpPages(), kTypeMiv3, {miv_slot::kOperatorCode, miv_slot::kSetUpCode}},
    };
    for (const Family& f : families) {
        std::vector<int> found;
        for (const SetUpPageDef& page : f.pages) {
            const PageView view = ComputePageView(f.model, page, {f.typeIndex, true}, false);
            for (std::size_t i = 0; i < view.rows.size(); ++i) {
                const RowView& row = view.rows[i];
                if (row.group != SlotGroup::Value || !f.model.IsPasswordSlot(row.slot))
                    continue;
                found.push_back(row.slot);
                EXPECT_EQ(row.entry, RowEntry::Code) << f.name << " " << page.className << " " << i;
            }
        }
        for (const int slot : f.passwordSlots)
            EXPECT_NE(std::find(found.begin(), found.end(), slot), found.end())
                << f.name << " slot " << slot << " is on no page";
    }
}

} // namespace
} // namespace pondix
