// The ZUN set-up model and the rules of its pages: how the supervision sources decide decimals
// and units, what the ZUN model reads and refuses, and which rows the Supervision, Analogue
// output, Communication and Diagnostics pages show. Expected values are those of the ZUN set-up
// description (slot table, unit codes 19050-19053, the page tables).
#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/zun_setup.h"
#include "setup/zun_setup_pages.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pondix {
namespace {

namespace s = zun_slot;

// Each test places its simulated instruments through the fixture; the helpers below serve all
// tests and read or write the shared model unless a test builds its own CZunSetup.
class ZunSetUpTest : public test::SimLineFixture {
protected:
    // A delivered ZUN: displayed weight supervised, kg, resolution 0.01.
    void Deliver(CZunSetup& target) {
        // Eleven slot and value pairs applied in this order; anything a case sets after Deliver
        // overrides the delivered value for that slot.
        const std::pair<int, float> delivered[] = {{0, 3},   {3, 250}, {4, 1},   {6, 3},
                                                   {9, 400}, {18, 0},  {19, 3},  {23, 0},
                                                   {34, 2},  {35, 3},  {36, 500}};
        for (const auto& [slot, value] : delivered)
            target.SetValue(slot, value);
    }
    // Looks up a page by its class name with a linear scan; an unknown name records a failure but
    // returns the first page so the test goes on rather than stopping on a bad reference.
    const SetUpPageDef& Page(const char* className) {
        for (const SetUpPageDef& page : ZunSetUpPages()) {
            if (std::string(page.className) == className)
                return page;
        }
        ADD_FAILURE() << className;
        return ZunSetUpPages().front();
    }
    // Builds one character per row of the computed page view, '1' for enabled and '0' for
    // disabled, in row order. For example "110101111111" means rows 3 and 5 of twelve are closed.
    std::string Enabled(const char* className) {
        const PageView view = ComputePageView(model, Page(className), {kTypeZun3, true}, false);
        std::string flags;
        for (const RowView& row : view.rows)
            flags += row.enabled ? '1' : '0';
        return flags;
    }

    // The shared model on the fixture's line; tests that only set values and compute page views
    // use it without reading an instrument.
    CZunSetup model{comm};
};

TEST_F(ZunSetUpTest, SupervisionSourcesAndUnitCodesDecideDecimalsAndUnits) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> values;
        int slot;
        const char* text;
        const char* unit;
    } const cases[] = {
        {"source input signal", {{0, 0}}, 3, "250.0000", "mV/V"},
        {"source net weight", {{0, 1}}, 3, "250.00", "kg"},
        {"source abs. displayed weight", {{0, 6}}, 4, "1.00", "kg"},
        {"source special", {{0, 7}}, 3, "250", ""},
        {"source beyond", {{0, 8}}, 3, "250", "???"},
        {"supervision 2 follows its own source", {{0, 3}, {6, 0}}, 9, "400.0000", "mV/V"},
        {"unit mV/V", {{34, 20}}, 36, "500.00", "mV/V"},
        {"unit special", {{34, 21}}, 36, "500.00", ""},
        {"unit beyond", {{34, 22}}, 36, "500.00", "???"},
        {"fixed output 20 mA", {{19, 6}}, 23, "0.000", "mA"},
        {"fixed output 10 V", {{19, 7}}, 23, "0.000", "V"},
        {"analogue type special: no unit", {{19, 8}}, 23, "0.000", ""},
        {"analogue type beyond", {{19, 9}}, 23, "0.000", "???"},
        {"bandwidth list ends at 75 Hz", {{24, 10}}, 24, "75 Hz", ""},
        {"digital bandwidth too", {{38, 10}}, 38, "75 Hz", ""},
        {"password of one digit", {{18, 7}}, 18, "0007", ""},
        {"zero offset: one decimal more", {{52, 1.5F}}, 52, "1.500", "kg"},
    };
    // Each case builds a fresh CZunSetup and delivers it anew, so values set by an earlier case
    // never carry over into a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZunSetup zun(comm);
        Deliver(zun);
        for (const auto& [slot, value] : c.values)
            zun.SetValue(slot, value);
        // The text carries the decimals the source or unit code decides; "250.0000" against
        // "250.00" for the same delivered value shows the source changing the decimals.
        EXPECT_EQ(zun.GetValueText(c.slot), c.text);
        EXPECT_EQ(zun.GetUnit(c.slot), c.unit);
    }
}

TEST_F(ZunSetUpTest, ReadsFiftyThenThreeFloatsAndTheSpecialsAndRefusesOthers) {
    // The simulated ZUN 3 sits at address 4; Init returns 1 when it accepts the instrument.
    auto zun = Place("zun3", 4);
    ASSERT_EQ(model.Init(4, "", kNoOwner), 1);
    // Clearing the log after Init leaves only the reads that ReadSetup makes for the comparison
    // below.
    zun->ClearLog();
    ASSERT_EQ(model.ReadSetup(true, false, kNoOwner), 1);
    std::vector<std::pair<int, int>> reads;
    for (const auto& read : zun->Reads())
        reads.emplace_back(read.reg, read.count);
    const int firstSpecial = 41000 + 146;
    // 41000 with 100 registers and 41100 with 6 are fifty and then three two-register floats; the
    // three later reads start at the first special register and 1000 and 1002 above it.
    EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{41000, 100},
                                                       {41100, 6},
                                                       {firstSpecial, 4},
                                                       {firstSpecial + 1000, 16},
                                                       {firstSpecial + 1002, 16}}));
    EXPECT_EQ(model.GetValueText(s::kCapacity), "500.00");
    EXPECT_EQ(model.GetLabel(s::kFirstSpecial), "Filter");
    EXPECT_EQ(model.GetSlotRegister(s::kFirstSpecial), firstSpecial);
    // A read that succeeds shows no message at all.
    EXPECT_TRUE(TakeTexts().empty());

    // Once the simulator announces a different set-up, Init at address 4 refuses it, and an ORV 3
    // at address 1 is refused too; the messages come in that order, incompatible first.
    zun->AnnounceSetup(1.0F, 54);
    EXPECT_EQ(model.Init(4, "", kNoOwner), 0);
    Place("orv3", 1);
    EXPECT_EQ(model.Init(1, "", kNoOwner), 0);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(str::kNotCompatible),
                                                     LoadString(str::kNotAZun3)}));
}

TEST_F(ZunSetUpTest, SetpointModeClosesOutputConfigurationAndHysteresis) {
    struct Case {
        float mode1, mode2;
        const char* enabled; // rows 1-12
    } const cases[] = {
        {0, 0, "111111111111"}, // level mode
        {1, 0, "110101111111"}, // setpoint mode: output conf. and hysteresis of 1
        {2, 1, "111111110101"}, // special shows everything; 2 in setpoint mode
    };
    // Deliver runs once; each case sets both modes itself, so the result does not depend on the
    // case before it.
    Deliver(model);
    for (const Case& c : cases) {
        model.SetValue(s::kSupervision1Mode, c.mode1);
        model.SetValue(s::kSupervision2Mode, c.mode2);
        EXPECT_EQ(Enabled("CZunSetUpSupervPropPage"), c.enabled) << c.mode1 << " " << c.mode2;
    }
}

TEST_F(ZunSetUpTest, AnalogueTypeAndSerialportModeDecideTheRows) {
    const struct {
        float type;
        const char* enabled; // type, source, low, high, fixed, bandwidth, low adj., high adj.
    } analogue[] = {{7, "10001011"}, {6, "10001011"}, {8, "11111111"}, {3, "11110111"}};
    // The model is not delivered here, so only the analogue type decides these rows; types 6 and 7
    // leave type, fixed, low adjust and high adjust open, type 3 everything but fixed.
    for (const auto& c : analogue) {
        model.SetValue(s::kAnalogueType, c.type);
        EXPECT_EQ(Enabled("CZunSetUpAnalogOutpPropPage"), c.enabled) << c.type;
    }
    const struct {
        float mode;
        const char* enabled; // mode, baud rate, data format, address, ext. mode, ext. format
    } serial[] = {{0, "100000"}, {1, "111100"}, {2, "100100"}, {3, "111011"}, {4, "111111"}};
    // Mode 0 leaves only the mode row open; mode 4 opens all six.
    for (const auto& c : serial) {
        model.SetValue(s::kSerialPortMode, c.mode);
        EXPECT_EQ(Enabled("CZunSetUpCommPropPage"), c.enabled) << c.mode;
    }
}

TEST_F(ZunSetUpTest, PagesComeInTabOrderAndDiagnosticsTakesTheZunUnits) {
    std::vector<std::string> titles;
    for (const SetUpPageDef& page : ZunSetUpPages())
        titles.emplace_back(page.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Supervision", "General", "Analogue output",
                                                "Communication", "Profibus", "Calibration",
                                                "Diagnostics", "Special menu"}));
    const DiagnosticsDef& diagnostics = *Page("CZunSetUpDiagPropPage").diagnostics;
    const struct {
        float type;
        const char* unit;
    } units[] = {{0, "mA"}, {6, "mA"}, {5, "V"}, {7, "V"}, {8, ""}, {9, "???"}};
    for (const auto& c : units) {
        model.SetValue(s::kAnalogueType, c.type);
        EXPECT_EQ(DiagnosticsAnalogueUnit(model, diagnostics), c.unit) << c.type;
    }
    // The calibration rows follow the ZUN's calibration type and zero offset.
    const CalibrationDef& calibration = *Page("CZunSetUpCalibPropPage").calibration;
    EXPECT_EQ(calibration.methodSlot, s::kCalibrationType);
    EXPECT_EQ(calibration.zeroOffsetSlot, s::kZeroOffset);
    // The cell indices are row then column of the calibration table.
    EXPECT_EQ(calibration.cells[1][0].slot, 47) << "deadweight point 1";
    EXPECT_EQ(calibration.cells[0][7].slot, 51) << "data sheet set zero";
}

} // namespace
} // namespace pondix
