// The instrument families as the master reads them: identification, program information, the
// main list's block, the ORV and ZUN live blocks, levels, commands and their refusals.
#include "sim/families.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace pondix::sim {
namespace {

using wire::Command;
using wire::Floats;
using wire::Read;
using wire::Scaled;
using wire::WriteFloat;

// Index of a register in a read of the live block from 40001.
constexpr std::size_t At(int reg) {
    // Turns a register number into its index in a read that starts at 40001, so At(40012) is 11
    // and At(40001) is 0; registers below 40001 would give a negative int, and the cast to size_t
    // would wrap it to a huge index.
    return static_cast<std::size_t>(reg - 40001);
}

// Each profile gets its own bus, so no state leaks from one type to the next. The identification
// is read as floats, two registers each: ten registers at 40200 give five floats, and thirty at
// 40370 give fifteen.
TEST(SimFamilies, EveryTypeIdentifiesItselfAsTheMasterReadsIt) {
    for (const TypeProfile& profile : TypeProfiles()) {
        SCOPED_TRACE(profile.key);
        Bus bus;
        auto instrument = bus.Add(7, MakeInstrument(profile.key, 7));
        ASSERT_NE(instrument, nullptr);

        const auto first = Read(bus, 7, 40200, 10);
        const auto groups = Read(bus, 7, 40370, 30);
        ASSERT_TRUE(first.Ok() && groups.Ok());
        const auto id = Floats(first);
        EXPECT_EQ(id[0], profile.typeCode);
        EXPECT_EQ(id[1], profile.programNumber);
        EXPECT_EQ(id[2], profile.programVersion);
        EXPECT_EQ(id[4], static_cast<float>(instrument->SerialNumber()));
        const auto g = Floats(groups);
        // A type with no normal set-up must report 0 both for where the set-up starts and for its
        // version, not 41000 and 1.
        const bool setup = profile.normalSetupCount > 0;
        EXPECT_EQ(g[5], setup ? 41000.0F : 0.0F) << "first normal set-up register";
        EXPECT_EQ(g[6], static_cast<float>(profile.normalSetupCount));
        EXPECT_EQ(g[12], setup ? 1.0F : 0.0F) << "set-up version";
        if (setup) {
            // The whole normal set-up can be read where the identification says it is.
            EXPECT_TRUE(Read(bus, 7, 41000, std::min(100, 2 * profile.normalSetupCount)).Ok());
            // The last float of the set-up must still be readable, while the two registers just
            // past it must be refused with exception 2. This pins the set-up's length exactly to
            // the count the identification reports.
            EXPECT_TRUE(Read(bus, 7, 41000 + 2 * profile.normalSetupCount - 2, 2).Ok());
            EXPECT_EQ(Read(bus, 7, 41000 + 2 * profile.normalSetupCount, 2).exception, 2);
        }

        // The main list's poll, and the serial number in the live block.
        const auto live = Read(bus, 7, 40001, 17);
        ASSERT_TRUE(live.Ok());
        EXPECT_EQ(live.registers[At(40001)], profile.typeCode);
        // The 32-bit serial number is split across two registers, high word at 40004 and low word
        // at 40005. The shift and OR put them back together before the comparison.
        EXPECT_EQ(std::uint32_t{live.registers[At(40004)]} << 16 | live.registers[At(40005)],
                  instrument->SerialNumber());
        EXPECT_EQ(live.registers[At(40008)], 2) << "normal state";
        EXPECT_EQ(live.registers[At(40009)], 0) << "no errors";

        // Program information: type, versions, the name at 43001-43004, byte 36 zero.
        const auto program = Read(bus, 7, 42998, 23);
        ASSERT_TRUE(program.Ok());
        EXPECT_EQ(program.registers[0], profile.typeCode);
        EXPECT_EQ(UnpackText(program.registers.data() + 3, 4), profile.programText);
        EXPECT_EQ(program.registers[18] >> 8, 0);
        // A read one register longer than the 23-register block is refused with exception 2, so
        // the block ends exactly at 43020.
        EXPECT_EQ(Read(bus, 7, 42998, 24).exception, 2);
    }
}

TEST(SimFamilies, EveryTypeCodeOfTheLineIsDistinct) {
    std::set<int> codes;
    for (const TypeProfile& profile : TypeProfiles())
        EXPECT_TRUE(codes.insert(profile.typeCode).second) << profile.key;
    // "io" and "holm3" must resolve to the same profile, while "orv" without its number finds
    // none.
    EXPECT_EQ(FindProfile("io"), FindProfile("holm3"));
    EXPECT_EQ(FindProfile("orv"), nullptr);
    EXPECT_EQ(MakeInstrument("nonsense", 1), nullptr);
    EXPECT_EQ(MakeWeighingInstrument("uxa3", 1), nullptr);
}

class SimOrv : public ::testing::Test {
protected:
    void SetUp() override {
        orv = bus.Add(1, MakeWeighingInstrument("orv3", 1));
        // With the noise set to 0, every reading in these tests is exact and can be checked to
        // 1e-9.
        orv->SetNoise(0);
    }
    // 36 registers run from 40001 to 40036. That is far enough to include the level values at
    // 40031 and 40034, which the 17-register main-list read does not reach.
    wire::Result Live() { return Read(bus, 1, 40001, 36); }
    Bus bus;
    std::shared_ptr<WeighingInstrument> orv;
};

TEST_F(SimOrv, LiveBlockFollowsTheWeight) {
    struct Case {
        double weight;
        bool voltage;
        double analogue;
        double signal;
        bool relay1;
        bool relay2;
    };
    // Capacity 1000, levels 500 and 800, 4-20 mA or 0-10 V over the capacity, 2 mV/V.
    const Case cases[] = {
        {512.3, false, 12.197, 1.0246, true, false},
        {499.9, false, 11.998, 0.9998, false, false},
        {800.0, true, 8.0, 1.6, true, true},
        {-20.0, true, -0.2, -0.04, false, false},
    };
    // Worked case: 512.3 of 1000 is 51.23 %, which gives 4 + 16 × 0.5123 = 12.1968 mA. The
    // expected 12.197 under a 1e-9 tolerance shows the analogue value is rounded to three
    // decimals. 499.9 gives 11.9984, which becomes 11.998. The signal is 2 × 0.5123 = 1.0246.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        orv->SetWeight(c.weight);
        orv->SetAnalogueVoltage(c.voltage);
        const auto live = Live();
        ASSERT_TRUE(live.Ok());
        ASSERT_EQ(live.registers.size(), 36U);
        EXPECT_EQ(live.registers[At(40001)], 2001);
        const auto weight = Scaled(live, At(40012));
        EXPECT_TRUE(weight.valid);
        EXPECT_NEAR(weight.value, c.weight, 1e-9);
        EXPECT_EQ(live.registers[At(40014)], 1) << "decimals";
        EXPECT_NEAR(Scaled(live, At(40024)).value, c.analogue, 1e-9);
        EXPECT_NEAR(Scaled(live, At(40027)).value, c.signal, 1e-9);
        EXPECT_NEAR(Scaled(live, At(40031)).value, 500.0, 1e-9);
        EXPECT_NEAR(Scaled(live, At(40034)).value, 800.0, 1e-9);
        const std::uint16_t outputs = live.registers[At(40011)];
        // Relay 1 follows level 500 and relay 2 follows level 800. The case of exactly 800.0
        // expects both relays on, so a weight equal to a level counts as reaching it.
        EXPECT_EQ((outputs & 1) != 0, c.relay1);
        EXPECT_EQ((outputs & 2) != 0, c.relay2);
        EXPECT_EQ((outputs & 0x800) != 0, c.voltage);
    }
}

TEST_F(SimOrv, ScenarioShowsInTheMainListBlock) {
    orv->SetWeight(250.0);
    orv->SetTare(100.0);
    orv->SetNetMode(true);
    orv->SetStatus(5);
    orv->SetState(99);
    auto live = Read(bus, 1, 40001, 17);
    ASSERT_TRUE(live.Ok());
    EXPECT_NE(live.registers[At(40010)] & 0x40, 0) << "net mode bit";
    // In net mode the net value at 40015 is gross minus tare, here 250 − 100 = 150.
    EXPECT_NEAR(Scaled(live, At(40015)).value, 150.0, 1e-9);
    EXPECT_EQ(live.registers[At(40009)], 5);
    EXPECT_EQ(live.registers[At(40008)], 99);

    orv->SetDecimals(7);
    live = Read(bus, 1, 40001, 17);
    EXPECT_EQ(live.registers[At(40014)], 7);
    // With the decimals set to 7, the gross value read at 40012 is expected to come back flagged
    // invalid.
    EXPECT_FALSE(Scaled(live, At(40012)).valid);
}

TEST_F(SimOrv, WeightMovesWithNoiseAsTimePasses) {
    std::int64_t now = 0;
    bus.SetClock([&] { return now; });
    orv->SetWeight(400.0);
    orv->SetNoise(2);
    std::set<double> seen;
    for (int tick = 0; tick < 40; ++tick) {
        now += 200;
        const auto live = Read(bus, 1, 40001, 17);
        const double weight = Scaled(live, At(40012)).value;
        // Forty reads, 200 ms apart, must each stay within 0.2 of 400 with the noise set to 2. At
        // least three distinct readings show the value really moves.
        EXPECT_LE(std::abs(weight - 400.0), 0.2 + 1e-9);
        seen.insert(weight);
    }
    EXPECT_GE(seen.size(), 3U) << "the weight should move";
}

// A load put on swings past its mass and back, with the motion bit set, and comes to rest on it
// within the settling time; then motion clears and only the noise moves the reading.
TEST_F(SimOrv, PutLoadSwingsWithMotionAndSettles) {
    std::int64_t now = 0;
    bus.SetClock([&] { return now; });
    orv->SetNoise(1);
    Read(bus, 1, 40001, 17); // the instrument's time starts with the first request
    orv->PutLoad(500.0, 2000);
    double highest = 0.0;
    int movingTicks = 0;
    // A load put on with a settling time of 2000 ms keeps the motion bit (0x80 of 40010) set at
    // every read from 0 to 1800 ms. The highest reading seen over that time is kept so the
    // overshoot can be checked afterwards.
    for (; now < 1900; now += 100) {
        const auto live = Read(bus, 1, 40001, 17);
        SCOPED_TRACE(now);
        EXPECT_NE(live.registers[At(40010)] & 0x80, 0) << "motion while it settles";
        highest = std::max(highest, Scaled(live, At(40012)).value);
        ++movingTicks;
    }
    EXPECT_GT(highest, 500.0 + 5.0) << "the load overshoots as a damped swing does";
    // From 2000 ms on, the load is settled: motion is clear and only the noise of 1 moves the
    // reading, by at most 0.1.
    now = 2000;
    for (int tick = 0; tick < 10; ++tick, now += 100) {
        const auto live = Read(bus, 1, 40001, 17);
        EXPECT_EQ(live.registers[At(40010)] & 0x80, 0) << "settled at " << now;
        EXPECT_LE(std::abs(Scaled(live, At(40012)).value - 500.0), 0.1 + 1e-9) << "noise only";
    }
    EXPECT_FALSE(orv->Settling());

    // Taken off again: it swings down from where it is to nothing.
    orv->PutLoad(0.0, 500);
    now += 100;
    const auto off = Read(bus, 1, 40001, 17);
    EXPECT_NE(off.registers[At(40010)] & 0x80, 0);
    now += 500;
    EXPECT_LE(std::abs(Scaled(Read(bus, 1, 40001, 17), At(40012)).value), 0.1 + 1e-9);
}

// A schedule of loads is put on as the instrument's time reaches each, in the order of their
// times, however far a single step of the bus's clock jumps.
TEST_F(SimOrv, PlannedLoadsArePutOnAtTheirTimes) {
    std::int64_t now = 0;
    bus.SetClock([&] { return now; });
    orv->SetWeight(0.0);
    // The loads are planned out of time order on purpose. The one at 1000 ms (100 with 500 ms
    // settling) is done by 1500 ms; the one at 3000 ms (200 with 1000 ms settling) is done by 4000
    // ms, so the single jump to 10000 ms passes both.
    orv->PlanLoad(3000, 200.0, 1000);
    orv->PlanLoad(1000, 100.0, 500);
    Read(bus, 1, 40001, 17);
    const auto weightAt = [&](std::int64_t ms) {
        now = ms;
        return Scaled(Read(bus, 1, 40001, 17), At(40012)).value;
    };
    EXPECT_NEAR(weightAt(900), 0.0, 1e-9);
    EXPECT_NEAR(weightAt(1600), 100.0, 1e-9) << "settled 500 ms after 1 s";
    EXPECT_NEAR(weightAt(2900), 100.0, 1e-9);
    EXPECT_NEAR(weightAt(10'000), 200.0, 1e-9) << "a jump past the second load's end";
    // The instrument's time follows the bus clock, however far that clock jumps in one step.
    EXPECT_EQ(orv->TimeMs(), 10'000);
}

// A scale with operator keys refuses tare as unstable while a load put on still settles.
TEST(SimZun, TareIsRefusedWhileALoadSettles) {
    Bus bus;
    std::int64_t now = 0;
    bus.SetClock([&] { return now; });
    auto zun = bus.Add(4, MakeWeighingInstrument("zun3", 4));
    zun->SetNoise(0);
    Read(bus, 4, 40001, 17);
    zun->PutLoad(50.0, 1000);
    // Halfway through the 1000 ms settling, tare (command 7) is refused with exception 3 and
    // reason 120. Once the settling time is over, the same command is taken and the tare becomes
    // 50.
    now = 500;
    EXPECT_EQ(Command(bus, 4, 7).exception, 3);
    EXPECT_EQ(Read(bus, 4, 40007, 1).registers.at(0), 120) << "unstable weight";
    now = 1000;
    EXPECT_TRUE(Command(bus, 4, 7).Ok());
    EXPECT_NEAR(zun->Tare(), 50.0, 1e-9);
}

TEST_F(SimOrv, LevelEntryIsCheckedAndShownInTheLiveBlock) {
    struct Case {
        int reg;
        float value;
        int exception;
        int reason; // 40007 after the write
    };
    // Levels are floats at 40234 (level 1) and 40236 (level 2). Values beyond ±1000, the capacity,
    // are refused with 101 or 102. A write starting at 40235 lands in the middle of a float and
    // gets 103. 40237 is no level register at all, so it gets exception 2 and leaves the reason at
    // 0.
    const Case cases[] = {
        {40234, 650.5F, 0, 0},     {40236, -120.0F, 0, 0}, {40234, 1000.5F, 3, 101},
        {40236, -1000.5F, 3, 102}, {40235, 1.0F, 3, 103},  {40237, 1.0F, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        // Clearing 40007 before each write makes the reason read afterwards belong to that write
        // alone.
        orv->SetRegister(40007, 0);
        const auto result = WriteFloat(bus, 1, c.reg, c.value);
        EXPECT_EQ(result.exception, c.exception);
        EXPECT_EQ(Read(bus, 1, 40007, 1).registers.at(0), c.reason);
    }
    const auto live = Live();
    EXPECT_NEAR(Scaled(live, At(40031)).value, 650.5, 1e-9);
    EXPECT_NEAR(Scaled(live, At(40034)).value, -120.0, 1e-9);
    EXPECT_EQ(orv->Level(1), 650.5F);
    // Writing one register at 40234 supplies only half of the float; it is refused with exception
    // 3 and command error 104.
    const auto single = wire::Write(bus, 1, 40234, {0x4000});
    EXPECT_EQ(single.exception, 3) << "half a level float";
    EXPECT_EQ(orv->CommandError(), 104);
}

TEST_F(SimOrv, SetupChoicesRefuseNumbersTheyDoNotOffer) {
    // Slot 0 (level 1 source) chooses from 4 texts; slot 1 (level 1 value) is a number.
    EXPECT_TRUE(WriteFloat(bus, 1, 41000, 3.0F).Ok());
    EXPECT_EQ(WriteFloat(bus, 1, 41000, 4.0F).exception, 3);
    EXPECT_EQ(orv->CommandError(), 106);
    EXPECT_EQ(WriteFloat(bus, 1, 41000, -1.0F).exception, 3);
    EXPECT_TRUE(WriteFloat(bus, 1, 41002, 12345.5F).Ok());
    EXPECT_EQ(Floats(Read(bus, 1, 41000, 4)), (std::vector<float>{3.0F, 12345.5F}));
    // Slot 25 sits at 41000 + 2 × 25 = 41050 and reads back as 1.0.
    EXPECT_EQ(Floats(Read(bus, 1, 41000 + 2 * 25, 2)), std::vector<float>{1.0F}) << "address";
}

TEST_F(SimOrv, StartCommandLeavesWaitForStartOnly) {
    // State 1 is waiting for start. Command 16 moves it to 2, and issuing 16 again outside that
    // state is refused with reason 100.
    orv->SetState(1);
    EXPECT_TRUE(Command(bus, 1, 16).Ok());
    EXPECT_EQ(Read(bus, 1, 40008, 1).registers.at(0), 2);
    EXPECT_EQ(Command(bus, 1, 16).exception, 3);
    EXPECT_EQ(Read(bus, 1, 40007, 1).registers.at(0), 100);
    EXPECT_EQ(Command(bus, 1, 7).exception, 2) << "the ORV has no operator keys";
    // Every coil write is recorded with whether it was accepted, refused ones included: the second
    // start command and coil 7 both appear, marked not accepted.
    const auto coils = orv->CoilWrites();
    ASSERT_EQ(coils.size(), 3U);
    EXPECT_TRUE(coils[0].accepted);
    EXPECT_FALSE(coils[1].accepted);
    EXPECT_EQ(coils[2].coil, 7);
    EXPECT_FALSE(coils[2].accepted);
}

TEST(SimZun, OperatorKeysAndTheirRefusals) {
    struct Case {
        const char* what;
        double gross;
        double tare;
        bool net;
        bool motion;
        std::uint16_t state;
        int command;
        int reason;     // 0: accepted
        double newTare; // after the command
        bool newNet;
    };
    const Case cases[] = {
        {"tare", 123.45, 0, false, false, 2, 7, 0, 123.45, true},
        {"tare while moving", 123.45, 0, false, true, 2, 7, 120, 0, false},
        {"tare of a negative gross", -5.0, 0, false, false, 2, 7, 121, 0, false},
        {"tare in remote set-up", 123.45, 0, false, false, 4, 7, 127, 0, false},
        {"zero", 4.0, 0, false, false, 2, 8, 0, 0, false},
        {"zero while moving", 4.0, 0, false, true, 2, 8, 120, 0, false},
        {"zero in net mode", 4.0, 10, true, false, 2, 8, 122, 10, true},
        {"zero outside the limits", 50.0, 0, false, false, 2, 8, 123, 0, false},
        {"net", 80.0, 30, false, false, 2, 10, 0, 30, true},
        {"net without tare", 80.0, 0, false, false, 2, 10, 126, 0, false},
        {"gross", 80.0, 30, true, false, 2, 9, 0, 30, false},
        {"gross while waiting for start", 80.0, 30, true, false, 1, 9, 127, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bus bus;
        auto zun = bus.Add(4, MakeWeighingInstrument("zun3", 4));
        zun->SetNoise(0);
        zun->SetWeight(c.gross);
        zun->SetTare(c.tare);
        zun->SetNetMode(c.net);
        zun->SetMotion(c.motion);
        zun->SetState(c.state);
        const auto result = Command(bus, 4, c.command);
        // A reason of 0 means the command was taken with no exception; any other reason must come
        // with exception 3.
        EXPECT_EQ(result.exception, c.reason == 0 ? 0 : 3);
        const auto live = Read(bus, 4, 40001, 36);
        ASSERT_TRUE(live.Ok());
        EXPECT_EQ(live.registers[At(40007)], c.reason);
        EXPECT_NEAR(zun->Tare(), c.newTare, 1e-9);
        EXPECT_EQ((live.registers[At(40010)] & 0x40) != 0, c.newNet);
        const double gross = Scaled(live, At(40012)).value;
        const double net = Scaled(live, At(40015)).value;
        // Net must equal gross minus the tare after every command, accepted or refused.
        EXPECT_NEAR(net, gross - c.newTare, 1e-9);
        // Only an accepted zero (command 8) sets the gross reading to 0 and raises bit 0x08 of
        // 40010.
        if (c.command == 8 && c.reason == 0) {
            EXPECT_NEAR(gross, 0.0, 1e-9);
            EXPECT_NE(live.registers[At(40010)] & 0x08, 0) << "zero bit";
        }
    }
}

TEST(SimIoModule, AnswersTheMainListWithoutAWeight) {
    Bus bus;
    auto module = bus.Add(10, MakeInstrument("io", 10));
    const auto live = Read(bus, 10, 40001, 17);
    ASSERT_TRUE(live.Ok());
    EXPECT_EQ(live.registers[At(40001)], 2006);
    // The I/O module has no weight, so registers 40010 to 40017 all read as zero.
    for (int r = 40010; r <= 40017; ++r)
        EXPECT_EQ(live.registers[At(r)], 0) << r;
    EXPECT_EQ(WriteFloat(bus, 10, 40234, 1.0F).exception, 2) << "no levels";
    EXPECT_EQ(Command(bus, 10, 7).exception, 2) << "no operator keys";
    EXPECT_EQ(Read(bus, 10, 41000, 2).exception, 2) << "no set-up";
    // The scratch registers take any value in any format.
    EXPECT_TRUE(wire::Write(bus, 10, 49001, {0xFFFF, 0xFFFF, 0x0002}).Ok());
    EXPECT_EQ(Read(bus, 10, 49001, 3).registers, (std::vector<std::uint16_t>{0xFFFF, 0xFFFF, 2}));
}

TEST(SimDemo, LineOfEveryFamilyInNormalState) {
    struct Expected {
        int address;
        int typeCode;
    };
    const Expected expected[] = {{1, 2001}, {2, 5003}, {3, 2003}, {4, 2004}, {5, 2002}, {10, 2006}};
    // The demo bus is built twice, once with the ORV waiting for start and once without. Only the
    // ORV at address 1 is expected to report state 1 when it waits; every other device reports the
    // normal state 2.
    for (const bool orvWaits : {false, true}) {
        auto bus = MakeDemoBus({orvWaits});
        EXPECT_EQ(bus->Addresses(), (std::vector<int>{1, 2, 3, 4, 5, 10}));
        for (const auto& e : expected) {
            const auto live = Read(*bus, e.address, 40001, 17);
            ASSERT_TRUE(live.Ok()) << e.address;
            EXPECT_EQ(live.registers[At(40001)], e.typeCode);
            EXPECT_EQ(live.registers[At(40008)], orvWaits && e.address == 1 ? 1 : 2) << e.address;
        }
    }
}

} // namespace
} // namespace pondix::sim
