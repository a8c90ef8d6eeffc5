// Choices of the set-up models at the edges of their ranges: the weight decimals that every
// resolution choice gives in the three families, the MIV level sources (level 1 without "Offset
// level 1"), and the MIV calibration rows for point counts inside and outside 2-6.
#include "instrument/instrument_types.h"
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "setup/miv_setup_pages.h"
#include "setup/orv_setup.h"
#include "setup/setup_page_rows.h"
#include "setup/zun_setup.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pondix {
namespace {

class SetUpChoiceEdgesTest : public test::SimLineFixture {};

// The resolution choices run from "0.001" (0) to "50" (14): 0-2 give 3 decimals, 3-5 give 2,
// 6-8 give 1, and every other value 0. The value is truncated first.
TEST_F(SetUpChoiceEdgesTest, WeightDecimalsFollowEveryResolutionChoice) {
    struct Family {
        const char* name;
        std::unique_ptr<CSetUpModel> model;
        int resolutionSlot;
    };
    Family families[] = {
        {"ORV", std::make_unique<COrvSetup>(comm), orv_slot::kResolution},
        {"ZUN", std::make_unique<CZunSetup>(comm), zun_slot::kResolution},
        {"MIV", std::make_unique<CMivSetup>(comm), miv_slot::kResolution},
    };
    const struct {
        float resolution;
        int decimals;
    } cases[] = {
        {-1, 0}, {0, 3}, {1, 3},    {2, 3}, {2.9F, 3}, {3, 2},  {4, 2},  {5, 2},  {6, 1},
        {7, 1},  {8, 1}, {8.9F, 1}, {9, 0}, {10, 0},   {13, 0}, {14, 0}, {15, 0},
    };
    for (Family& family : families) {
        for (const auto& c : cases) {
            family.model->SetValue(family.resolutionSlot, c.resolution);
            EXPECT_EQ(family.model->GetWeightDecimals(), c.decimals)
                << family.name << " resolution " << c.resolution;
        }
    }
}

// The level sources: "Not in use" to "Special" for every level, and "Offset level 1" for levels
// 2-8 only, so that 10 on level 1 is a choice the model does not know.
TEST_F(SetUpChoiceEdgesTest, MivLevelOneOffersTenSourcesTheOtherLevelsEleven) {
    constexpr int kNotInUse = 15080;
    constexpr int kSpecial = 15089;
    constexpr int kOffsetLevel1 = 15090;
    CMivSetup model(comm);
    for (int level = 1; level <= 8; ++level) {
        const int slot = miv_slot::LevelSource(level);
        EXPECT_EQ(model.GetChoiceFirst(slot), kNotInUse) << level;
        EXPECT_EQ(model.GetChoiceLast(slot), level == 1 ? kSpecial : kOffsetLevel1) << level;
        model.SetValue(slot, 9);
        EXPECT_EQ(model.GetValueText(slot), LoadString(kSpecial)) << level;
        model.SetValue(slot, 10);
        EXPECT_EQ(model.GetValueText(slot),
                  level == 1 ? std::string("??????????") : LoadString(kOffsetLevel1))
            << level;
        model.SetValue(slot, 11);
        EXPECT_EQ(model.GetValueText(slot), "??????????") << level;
    }
}

// The MIV calibration page, Deadweight (1) and Table (2): points above the number of calibration
// points (2 to 6) are disabled in the value rows and the signal rows; a number outside 2-6
// disables none of them. Rows 1-16: the number of points, six point values, six signals, then
// shunt signal, set zero and zero offset.
TEST_F(SetUpChoiceEdgesTest, MivPointCountOutsideTwoToSixDisablesNoPointRow) {
    const SetUpPageDef* page = nullptr;
    for (const SetUpPageDef& def : MivSetUpPages()) {
        if (std::string(def.className) == "CMivSetUpCalibPropPage")
            page = &def;
    }
    ASSERT_NE(page, nullptr);
    constexpr int kCalibrationType = 32;
    constexpr int kPointCount = 40;
    const auto applying = [](int count) {
        std::string points;
        for (int n = 1; n <= 6; ++n)
            points += count < 2 || count > 6 || n <= count ? '1' : '0';
        return "1" + points + points + "111";
    };
    CMivSetup model(comm);
    for (const float type : {1.0F, 2.0F}) {
        for (const int count : {-1, 0, 1, 2, 3, 5, 6, 7, 100}) {
            model.SetValue(kCalibrationType, type);
            model.SetValue(kPointCount, static_cast<float>(count));
            const PageView view = ComputePageView(model, *page, {kTypeMiv3, true, true, 0}, false);
            std::string enabled;
            for (std::size_t row = 1; row < view.rows.size(); ++row)
                enabled += view.rows[row].enabled ? '1' : '0';
            EXPECT_EQ(enabled, applying(count)) << "type " << type << ", " << count << " points";
        }
    }
}

} // namespace
} // namespace pondix
