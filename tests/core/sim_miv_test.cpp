// The MIV 3 as the master reads and writes it: levels entered as floats and shown as scaled
// values with their states, the setpoints, the name, the I/O bus and weighing status flags, the
// options float, and the set-up in its four groups with the batch set-up mode and the calibration
// status.
#include "sim/miv_instrument.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix::sim {
namespace {

using wire::Floats;
using wire::Read;
using wire::Scaled;
using wire::WriteFloat;

constexpr int kAddress = 3;

class SimMiv : public ::testing::Test {
protected:
    void SetUp() override {
        miv = bus.Add(kAddress, MakeMivInstrument(kAddress));
        ASSERT_NE(miv, nullptr);
        miv->SetNoise(0);
        miv->SetWeight(100.0);
    }
    Bus bus;
    std::shared_ptr<MivInstrument> miv;
};

TEST_F(SimMiv, LevelEntryIsCheckedAndShownWithItsState) {
    struct Case {
        int level;
        float value;
        int exception;
        int reason; // 40007 after the write
    };
    // The capacity is 300.
    const Case cases[] = {
        {1, 99.5F, 0, 0},  {2, 100.0F, 0, 0},   {3, 100.25F, 0, 0},
        {8, -20.0F, 0, 0}, {4, 300.5F, 3, 101}, {5, -301.0F, 3, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        miv->SetRegister(40007, 0);
        EXPECT_EQ(WriteFloat(bus, kAddress, 41826 + 2 * (c.level - 1), c.value).exception,
                  c.exception);
        EXPECT_EQ(miv->CommandError(), c.reason);
    }
    const auto shown = Read(bus, kAddress, 44039, 24);
    ASSERT_TRUE(shown.Ok());
    const double expected[] = {99.5, 100.0, 100.25, 120.0, 150.0, 180.0, 210.0, -20.0};
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_NEAR(Scaled(shown, 3 * n).value, expected[n], 1e-9) << "level " << n + 1;
    EXPECT_EQ(shown.registers[3 * 2 + 2], 2U) << "shown with the weight's decimals";
    // Active while the gross weight (100.00) is at or above the level: 1, 2 and 8.
    EXPECT_EQ(Read(bus, kAddress, 40045, 1).registers.at(0), 0b1000'0011);
    EXPECT_EQ(miv->MivLevel(3), 100.25F);
    EXPECT_EQ(Floats(Read(bus, kAddress, 41826, 4)), (std::vector<float>{99.5F, 100.0F}));
}

TEST_F(SimMiv, SetpointsNameFlagsAndOptions) {
    miv->SetSetpoint(1, 75.5);
    miv->SetIoBusFaulty(true);
    miv->SetWeightStatusBit15(true);
    miv->SetOptions(3.0F);
    const auto live = Read(bus, kAddress, 40001, 45);
    ASSERT_TRUE(live.Ok());
    EXPECT_NEAR(Scaled(live, 30).value, 75.5, 1e-9);
    EXPECT_NEAR(Scaled(live, 33).value, 200.0, 1e-9) << "two thirds of the capacity";
    EXPECT_EQ(live.registers[10] & 0x0004, 0x0004) << "40011 bit 2: I/O bus faulty";
    EXPECT_EQ(live.registers[9] & 0x8000, 0x8000) << "40010 bit 15";
    EXPECT_EQ(Floats(Read(bus, kAddress, 40370, 2)), std::vector<float>{3.0F});

    miv->SetIoBusFaulty(false);
    miv->SetWeightStatusBit15(false);
    const auto cleared = Read(bus, kAddress, 40010, 2);
    EXPECT_EQ(cleared.registers.at(0) & 0x8000, 0);
    EXPECT_EQ(cleared.registers.at(1) & 0x0004, 0);

    // The name: twelve characters, blank-padded, written and read as six registers.
    EXPECT_EQ(miv->Name(), "Scale 3     ");
    EXPECT_TRUE(
        wire::Write(bus, kAddress, 44696, {0x5461, 0x6E6B, 0x2041, 0x2020, 0x2020, 0x2020}).Ok());
    EXPECT_EQ(miv->Name(), "Tank A      ");
    EXPECT_EQ(Read(bus, kAddress, 44696, 6).registers.at(0), 0x5461);
    EXPECT_EQ(Read(bus, kAddress, 44702, 1).exception, 2) << "the name ends at 44701";
}

// Where the identification says the four groups are, and that each lies there.
TEST_F(SimMiv, SetUpGroupsLieWhereTheIdentificationSaysTheyAre) {
    const auto g = Floats(Read(bus, kAddress, 40370, 30));
    ASSERT_EQ(g.size(), 15U);
    EXPECT_EQ(g[1], 41400.0F) << "first batch";
    EXPECT_EQ(g[2], 154.0F);
    EXPECT_EQ(g[3], 44600.0F) << "first string";
    EXPECT_EQ(g[4], 16.0F);
    EXPECT_EQ(g[5], 41000.0F) << "first normal";
    EXPECT_EQ(g[6], 159.0F);
    EXPECT_EQ(g[7], 41000.0F + 338.0F) << "first special";
    EXPECT_EQ(g[8], 2.0F);
    // Each group ends where it says (the strings run up to the name at 44696).
    EXPECT_TRUE(Read(bus, kAddress, 44600, 16 * 6).Ok());
    const int ends[][2] = {{41000, 159 * 2}, {41338, 2 * 2}, {41400, 154 * 2}};
    for (const auto& [first, size] : ends) {
        SCOPED_TRACE(first);
        EXPECT_TRUE(Read(bus, kAddress, first + size - 1, 1).Ok());
        EXPECT_EQ(Read(bus, kAddress, first + size, 1).exception, 2);
    }
    // The special texts: label, unit and decimals of parameter 1 at first special + 1002.
    const auto text = Read(bus, kAddress, 41338 + 1002, 16);
    ASSERT_TRUE(text.Ok());
    EXPECT_EQ(text.registers[0], 0x5461) << "Ta";
    EXPECT_EQ(text.registers[9], 0x6B67) << "kg from byte 18";
    EXPECT_EQ(text.registers[12], 2) << "decimals";
    // The delivered activity names, zero-filled.
    const auto names = Read(bus, kAddress, 44600, 12);
    EXPECT_EQ(names.registers[0], 0x4669) << "Fi";
    EXPECT_EQ(names.registers[3], 0x6700) << "g and a zero byte";
    EXPECT_EQ(miv->SetupString(1), "Dosing");
}

// The set-up parameters take what their choices allow; an exit without saving gives every group
// back, batch and strings included.
TEST_F(SimMiv, SetUpWritesAreCheckedAndAnExitGivesAllGroupsBack) {
    miv->SetState(state::kNormal);
    ASSERT_TRUE(wire::Command(bus, kAddress, 100).Ok());
    const int activityType2 = 41400 + 2 * (4 + 25);
    EXPECT_TRUE(WriteFloat(bus, kAddress, activityType2, 10.0F).Ok());
    EXPECT_EQ(WriteFloat(bus, kAddress, activityType2, 11.0F).exception, 3);
    EXPECT_EQ(miv->CommandError(), command_error::kChoiceNotAvailable);
    EXPECT_EQ(WriteFloat(bus, kAddress, 41000 + 2 * 14, 23.0F).exception, 3) << "unit 23";
    EXPECT_TRUE(WriteFloat(bus, kAddress, 41000 + 2 * 62, 11.0F).Ok()) << "COM2 baud rate 11";
    EXPECT_EQ(WriteFloat(bus, kAddress, 41000 + 2 * 59, 11.0F).exception, 3) << "COM1";
    EXPECT_TRUE(wire::Write(bus, kAddress, 44600 + 6, {0x4142, 0, 0, 0, 0, 0}).Ok());
    EXPECT_EQ(miv->SetupString(1), "AB");
    EXPECT_TRUE(WriteFloat(bus, kAddress, 41338 + 2, 75.0F).Ok()) << "special parameter 2";

    ASSERT_TRUE(wire::Command(bus, kAddress, 103).Ok());
    EXPECT_EQ(miv->Float(activityType2), 0.0F);
    EXPECT_EQ(miv->SetupString(1), "Dosing");
    EXPECT_EQ(miv->Float(41338 + 2), 50.0F);
    EXPECT_EQ(miv->Float(41000 + 2 * 62), 0.0F);
}

TEST_F(SimMiv, BatchSetUpModeAndCalibrationStatus) {
    EXPECT_EQ(Read(bus, kAddress, 40162, 1).registers.at(0), 0);
    ASSERT_TRUE(wire::Command(bus, kAddress, 17).Ok());
    EXPECT_TRUE(miv->InBatchSetup());
    EXPECT_EQ(Read(bus, kAddress, 40162, 1).registers.at(0), 1);
    ASSERT_TRUE(wire::Command(bus, kAddress, 18).Ok());
    EXPECT_FALSE(miv->InBatchSetup());
    EXPECT_EQ(Read(bus, kAddress, 40162, 1).registers.at(0), 0);

    EXPECT_EQ(Floats(Read(bus, kAddress, 40368, 2)), std::vector<float>{0.0F});
    miv->SetCalibrationStatus(0b100101);
    EXPECT_EQ(Floats(Read(bus, kAddress, 40368, 2)), std::vector<float>{37.0F});
}

} // namespace
} // namespace pondix::sim
