// A MIV batching activity on the dialog's twenty rows: which parameter each row shows for every
// activity type, batching mode and acknowledge type; and the rows of a real activity read from the
// simulated MIV 3 (slots, name, units, the write registers).
#include "files/backup.h"
#include "files/setup_file_families.h"
#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/miv_batch_activity.h"
#include "setup/miv_setup.h"
#include "setup_file_test_support.h"
#include "sim/app/sim_setup_loader.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pondix {
namespace {

// Positions of an activity's parameters (the batch table's order).
enum : int {
    kType = 0,
    kMode = 1,
    kOutput = 2,
    kCoarse = 3,
    kFine = 4,
    kFineOn = 5,
    kFineValue = 6,
    kMinusTol = 7,
    kPlusTol = 8,
    kInflightFactor = 9,
    kInflightValue = 10,
    kWait = 11,
    kPulsing = 12,
    kTimeout = 13,
    kAckType = 14,
    kAckInput = 15,
    kLowLevel = 16,
    kHighLevel = 17,
    kOnDuringHalt = 18,
    kPrintWeight = 19,
    kEnterWeight = 20,
    kPulseInput = 21,
    kDecimals = 22,
    kUnit = 23,
    kScale = 24,
    kName = kActivityRowName,
};

struct LayoutCase {
    const char* what; // the activity as the dialog's description of the types lays it out
    long long type;
    long long mode;
    long long acknowledge;
    std::map<int, int> rows; // row number (1-20) -> position; every other row unused
};

// The weighing rows 8-15 that types 1, 2 and 10 share.
std::map<int, int> WeighingRows(std::map<int, int> rows) {
    rows.insert({{1, kType},
                 {2, kName},
                 {3, kMode},
                 {8, kMinusTol},
                 {9, kPlusTol},
                 {10, kInflightFactor},
                 {11, kInflightValue},
                 {12, kWait},
                 {13, kPulsing},
                 {14, kTimeout},
                 {15, kAckType}});
    return rows;
}

const LayoutCase kLayoutCases[] = {
    {"Not used: the type alone, no name", 0, 1, 1, {{1, kType}}},
    {"Weigh in, one phase, no test: output no on row 4, rows 5-7 and 16 unused", 1, 0, 0,
     WeighingRows({{4, kOutput}})},
    {"Weigh in, Fine+Coarse, acknowledged: coarse, fine, fine on, fine value on rows 4-7", 1, 1, 3,
     WeighingRows({{4, kCoarse}, {5, kFine}, {6, kFineOn}, {7, kFineValue}, {16, kAckInput}})},
    {"Weigh out as weigh in", 2, 0, 1, WeighingRows({{4, kOutput}, {16, kAckInput}})},
    {"Pulse batching adds rows 17-20", 10, 0, 0,
     WeighingRows({{4, kOutput}, {17, kPulseInput}, {18, kDecimals}, {19, kUnit}, {20, kScale}})},
    {"Dump",
     3,
     0,
     2,
     {{1, kType},
      {2, kName},
      {3, kOutput},
      {7, kLowLevel},
      {8, kWait},
      {9, kTimeout},
      {15, kAckType},
      {16, kAckInput}}},
    {"Fill, no test",
     4,
     1,
     0,
     {{1, kType},
      {2, kName},
      {3, kOutput},
      {7, kLowLevel},
      {8, kHighLevel},
      {9, kWait},
      {10, kTimeout},
      {15, kAckType}}},
    {"Timer", 5, 0, 1, {{1, kType}, {2, kName}, {3, kAckType}, {4, kAckInput}}},
    {"Timer with output, no test", 6, 0, 0, {{1, kType}, {2, kName}, {3, kOutput}, {4, kAckType}}},
    {"Latch on",
     7,
     0,
     1,
     {{1, kType}, {2, kName}, {3, kOutput}, {4, kOnDuringHalt}, {5, kAckType}, {6, kAckInput}}},
    {"Latch off", 8, 0, 1, {{1, kType}, {2, kName}, {3, kOutput}, {4, kAckType}, {5, kAckInput}}},
    {"Manual: print and enter weight",
     9,
     0,
     0,
     {{1, kType}, {2, kName}, {3, kPrintWeight}, {4, kEnterWeight}}},
    {"A type above 10: the type and the name only", 11, 1, 1, {{1, kType}, {2, kName}}},
    {"A negative type lays out nothing more either", -1, 0, 0, {{1, kType}, {2, kName}}},
};

TEST(MivBatchActivityLayout, EveryTypeShowsItsParametersOnItsRows) {
    for (const LayoutCase& c : kLayoutCases) {
        const ActivityLayout layout = LayoutActivity(c.type, c.mode, c.acknowledge);
        for (int row = 1; row <= kActivityRowCount; ++row) {
            const auto expected = c.rows.find(row);
            EXPECT_EQ(layout[static_cast<std::size_t>(row - 1)],
                      expected == c.rows.end() ? kActivityRowUnused : expected->second)
                << c.what << ", row " << row;
        }
    }
}

TEST(MivBatchActivityLayout, EveryRowEntryFitsThePositionsItCanShow) {
    // A choice row must never be given a number parameter and the reverse: the ">>" of a row
    // opens its fixed entry dialog.
    const auto isNumber = [](int position) {
        return (position >= kFineValue && position <= kTimeout) || position == kLowLevel ||
               position == kHighLevel || position == kScale;
    };
    for (long long type = 0; type <= 11; ++type) {
        for (long long mode = 0; mode <= 1; ++mode) {
            const ActivityLayout layout = LayoutActivity(type, mode, 1);
            for (std::size_t row = 0; row < layout.size(); ++row) {
                const int position = layout[row];
                if (position == kActivityRowUnused)
                    continue;
                const ActivityEntry entry = kActivityRows[row].entry;
                if (position == kName)
                    EXPECT_EQ(entry, ActivityEntry::Name) << "type " << type << " row " << row + 1;
                else
                    EXPECT_EQ(entry == ActivityEntry::Number, isNumber(position))
                        << "type " << type << " mode " << mode << " row " << row + 1;
            }
        }
    }
}

class MivBatchActivityViewTest : public test::SimLineFixture {
protected:
    static constexpr int kAddress = 3;
    static int BatchRegister(int activity, int position) {
        return sim::miv_reg::kFirstBatchSetup + 2 * miv_batch::Slot(activity, position);
    }
};

TEST_F(MivBatchActivityViewTest, ActivitySixPulseBatchingFromTheInstrument) {
    auto miv = bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
    miv->SetFloat(BatchRegister(6, kType), 10.0F); // pulse batching
    miv->SetFloat(BatchRegister(6, kMode), 1.0F);  // fine and coarse
    miv->SetFloat(BatchRegister(6, kAckType), 0.0F);
    miv->SetFloat(BatchRegister(6, kDecimals), 2.0F);
    miv->SetFloat(BatchRegister(6, kUnit), 1.0F);
    miv->SetFloat(BatchRegister(6, kFineValue), 12.5F);
    std::vector<std::string> names(sim::miv_reg::kStringSetupCount, "");
    names[5] = "Rinse tank  ";
    miv->SetStringGroup(sim::miv_reg::kFirstStringSetup, names);

    CMivSetup model(comm);
    ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
    ASSERT_EQ(model.ReadAll(false, kNoOwner), 1);
    const ActivityView view = ComputeActivityView(model, 6);

    // Activity 6 takes batch slots 129-153; its name is text slot 5, first text register + 30.
    EXPECT_EQ(view[0].batchSlot, 129);
    EXPECT_EQ(view[0].label, "Activity type:");
    EXPECT_EQ(view[0].value, "Pulse batching");
    EXPECT_EQ(view[19].batchSlot, 153);
    EXPECT_EQ(view[19].label, "Scale factor:");
    EXPECT_EQ(view[1].stringSlot, 5);
    EXPECT_EQ(model.GetSlotRegister({SlotGroup::String, view[1].stringSlot}),
              sim::miv_reg::kFirstStringSetup + 30);
    EXPECT_EQ(view[1].label, "Activity name:");
    EXPECT_EQ(view[1].value, "Rinse tank") << "trailing blanks dropped";
    EXPECT_EQ(view[1].unit, "");

    // The fine value follows the activity's own decimals and unit; choice rows carry no unit.
    EXPECT_EQ(view[6].label, "Fine value:");
    EXPECT_EQ(view[6].value, "12.50");
    EXPECT_EQ(view[6].unit, model.GetUnit({SlotGroup::Batch, miv_batch::Slot(6, kFineValue)}));
    EXPECT_FALSE(view[6].unit.empty());
    EXPECT_EQ(view[2].unit, "") << "batching mode is a choice";
    EXPECT_EQ(view[18].label, "Unit:");
    EXPECT_FALSE(view[15].shown) << "no acknowledge input without a test";
    EXPECT_EQ(view[15].label, "");
}

// A customer's MIV on the desk: the backup of a MIV with a batch activity, loaded into another
// simulated MIV as pondix-sim --setup loads it, shows the activity on the batching page's rows of
// that instrument, which also takes the first one's serial number.
TEST_F(MivBatchActivityViewTest, ActivityOfABackupLoadedIntoAnotherSimulatedMiv) {
    auto customers = bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
    customers->SetFloat(BatchRegister(4, kType), 10.0F); // pulse batching
    customers->SetFloat(BatchRegister(4, kMode), 1.0F);  // fine and coarse
    customers->SetFloat(BatchRegister(4, kDecimals), 2.0F);
    customers->SetFloat(BatchRegister(4, kFineValue), 12.5F);
    std::vector<std::string> names(sim::miv_reg::kStringSetupCount, "");
    names[3] = "Rinse tank";
    customers->SetStringGroup(sim::miv_reg::kFirstStringSetup, names);
    test::TempDir dir;
    const std::string path = dir.File("customer.miv");
    CSetUpFile file(prompter);
    file.SetFileName(path);
    ASSERT_EQ(RunBackup(comm, file, kTypeMiv3, kAddress, "customer", kNoOwner),
              BackupOutcome::Done);

    constexpr int kDesk = kAddress + 1;
    auto desk = bus.Add(kDesk, sim::MakeMivInstrument(kDesk));
    ASSERT_NE(desk->SerialNumber(), customers->SerialNumber());
    ASSERT_EQ(desk->Float(BatchRegister(4, kType)), 0.0F);
    EXPECT_EQ(sim::LoadSetUpFile(*desk, path), "");
    EXPECT_EQ(desk->SerialNumber(), customers->SerialNumber());

    CMivSetup model(comm);
    ASSERT_EQ(model.Init(kDesk, "", kNoOwner), 1);
    ASSERT_EQ(model.ReadAll(false, kNoOwner), 1);
    const ActivityView view = ComputeActivityView(model, 4);
    EXPECT_EQ(view[0].value, "Pulse batching");
    EXPECT_EQ(view[1].label, "Activity name:");
    EXPECT_EQ(view[1].value, "Rinse tank");
    EXPECT_EQ(view[6].label, "Fine value:");
    EXPECT_EQ(view[6].value, "12.50");
}

// A file of another family is refused with the restore's words, and a file that is no set-up
// file with the reader's.
TEST_F(MivBatchActivityViewTest, FileThatDoesNotFitTheTypeIsRefusedWithTheReadersMessage) {
    test::TempDir dir;
    const std::string orvPath = dir.File("tank.orv");
    test::WriteBytes(orvPath, test::OrvFile().Build());
    auto desk = bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
    EXPECT_EQ(sim::LoadSetUpFile(*desk, orvPath),
              LoadString(str::kRestoreFailed) + "\n" +
                  LoadString(FindSetUpFileFamily(kTypeMiv3)->wrongFileId));
    const std::string notAFile = dir.File("notes.miv");
    test::WriteBytes(notAFile, "[FILE_ID]\r\n");
    EXPECT_NE(sim::LoadSetUpFile(*desk, notAFile).find(LoadString(str::kNotValidSetUpFile)),
              std::string::npos);
}

} // namespace
} // namespace pondix
