// The MIV 3 as the master reads and writes it: levels entered as floats and shown as scaled
// values with their states, the setpoints, the name, the I/O bus and weighing status flags and
// the options float.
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

} // namespace
} // namespace pondix::sim
