// The instrument windows' poll tick, worked out from one live block: what is shown, what is
// enabled, and when the program text is read again.
#include "comm/serial_comm.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"
#include "sim/families.h"
#include "sim_line_fixture.h"
#include "windows/live_tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {
namespace {

// Type register values: ORV 3 and ORV 5P belong to the ORV tick, while ZUN 3 and MIV 3 are the
// other types checked at an address.
constexpr std::uint16_t kOrv3Code = 2001;
constexpr std::uint16_t kOrv5PCode = 5003;
constexpr std::uint16_t kZun3Code = 2004;
constexpr std::uint16_t kMiv3Code = 2003;
// The text shown for any value that cannot be shown.
const std::string kDashes = "------";

// A live block as an instrument in the given state would answer it, every value filled in.
LiveBlock Block(std::uint16_t typeCode, std::uint16_t state = 2, std::uint16_t status = 0) {
    LiveBlock block;
    block.readOk = true;
    // Registers span the whole transmitter block, indexed from reg::kLiveBlock, so every register
    // put must lie inside it.
    block.registers.assign(reg::kTransmitterBlockCount, 0);
    auto put = [&](int reg, std::uint16_t value) {
        block.registers[static_cast<std::size_t>(reg - reg::kLiveBlock)] = value;
    };
    // A scaled value fills three registers: the 32-bit value high word then low word, then its
    // decimals. So 123456 with 2 decimals shows as 1234.56.
    auto scaled = [&](int reg, std::int32_t value, std::uint16_t decimals) {
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        Int32ToRegisters(value, high, low);
        put(reg, high);
        put(reg + 1, low);
        put(reg + 2, decimals);
    };
    put(reg::kType, typeCode);
    put(reg::kSerialHigh, 0x0012);
    put(reg::kSerialLow, 0xD687); // 1 234 567
    put(reg::kState, state);
    put(reg::kStatus, status);
    put(reg::kOutputBits, 0x0001); // relay 1 on, relay 2 off, current output
    scaled(reg::kGross, 123456, 2);
    // -250 with one decimal is the net weight -25.0 that the ZUN tick shows.
    scaled(reg::kNet, -250, 1);
    scaled(reg::kAnalogue, 12345, 3);
    // 15000 with four decimals is the input signal 1.5000.
    scaled(reg::kSignal, 15000, 4);
    scaled(reg::kLevel1, 5000, 1);
    // 800 with no decimals shows as 800, while the simulator's block later gives 800.0.
    scaled(reg::kLevel2, 800, 0);
    return block;
}

void Put(LiveBlock& block, int reg, std::uint16_t value) {
    block.registers[static_cast<std::size_t>(reg - reg::kLiveBlock)] = value;
}

// A default block stands for a poll with no answer: the status reads as no answer and everything
// is blanked.
LiveBlock Failed() {
    return LiveBlock{};
}

// Every value text of the ORV tick but state and status, in one list.
std::vector<std::string> OrvValues(const OrvTick& t) {
    // Weight and input signal come first, so the conditions test can check the rest from index 2.
    return {t.weight, t.inputSignal, t.analogueOutput, t.relay1,
            t.relay2, t.level1,      t.level2,         t.serialNumber};
}

TEST(OrvLiveTick, OperableInstrumentShowsEveryValue) {
    // A countdown of 0 makes the tick read the program text and hand on kProgramRefreshTicks.
    const OrvTick t = OrvLiveTick(Block(kOrv3Code), 0);
    EXPECT_EQ(t.condition, LiveCondition::Operable);
    EXPECT_EQ(t.stateText, LoadString(10202));
    EXPECT_EQ(t.statusText, LoadString(10250));
    EXPECT_EQ(t.weight, "1234.56");
    EXPECT_EQ(t.inputSignal, "1.5000");
    EXPECT_EQ(t.analogueOutput, "12.345");
    EXPECT_EQ(t.analogueUnit, "mA");
    EXPECT_EQ(t.relay1, "On");
    EXPECT_EQ(t.relay2, "Off");
    EXPECT_EQ(t.level1, "500.0");
    EXPECT_EQ(t.level2, "800");
    EXPECT_EQ(t.serialNumber, SerialNumberText(0x0012, 0xD687));
    EXPECT_EQ(t.program, ProgramTextStep::Read);
    EXPECT_EQ(t.nextCountdown, kProgramRefreshTicks);
    EXPECT_TRUE(t.buttonsEnabled);

    // The ORV 5P is of the same family.
    EXPECT_EQ(OrvLiveTick(Block(kOrv5PCode), 0).condition, LiveCondition::Operable);
}

TEST(OrvLiveTick, ConditionsBlankWhatCannotBeShown) {
    struct Case {
        const char* name;
        LiveBlock block;
        std::string state;
        std::string status;
        bool weightShown; // weight and input signal
        bool restShown;   // everything else, and the buttons enabled
    };
    // In normal state (2), status 97 and 99 disable everything, but 97 in error state (6) stays
    // operable. Status 95 and over range hide only the weight. Boot, start-up and fatal states
    // keep the weight but disable the rest. Another type at the address gives status 10670.
    const Case cases[] = {
        {"RAM memory error in normal state", Block(kOrv3Code, 2, 97), LoadString(10202),
         LoadString(10297), false, false},
        {"watchdog error in normal state", Block(kOrv3Code, 2, 99), LoadString(10202),
         LoadString(10299), false, false},
        {"status 95 in normal state is operable", Block(kOrv3Code, 2, 95), LoadString(10202),
         "Instrument error (Err. 95)!", false, true},
        {"RAM memory error in error state is operable", Block(kOrv3Code, 6, 97), LoadString(10206),
         LoadString(10297), false, true},
        {"calibration resistor connected", Block(kOrv3Code, 2, 19), LoadString(10202),
         LoadString(10269), true, true},
        {"over range", Block(kOrv3Code, 2, 5), LoadString(10202), LoadString(10255), false, true},
        {"boot state", Block(kOrv3Code, 99, 0), LoadString(10210), LoadString(10250), true, false},
        {"starting up", Block(kOrv3Code, 0, 0), LoadString(10200), LoadString(10250), true, false},
        {"fatal error", Block(kOrv3Code, 7, 0), LoadString(10207), LoadString(10250), true, false},
        {"wait for start", Block(kOrv3Code, 1, 0), LoadString(10201), LoadString(10250), true,
         true},
        {"a ZUN 3 at the address", Block(kZun3Code), kNoStateText, LoadString(10670), false, false},
        {"a MIV 3 at the address", Block(kMiv3Code), kNoStateText, LoadString(10670), false, false},
        {"no answer", Failed(), kNoStateText, LoadString(10030), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An operable tick given 4 keeps the program text and hands on 3. A blanked tick blanks it
        // and hands on 0.
        const OrvTick t = OrvLiveTick(c.block, 4);
        EXPECT_EQ(t.stateText, c.state);
        EXPECT_EQ(t.statusText, c.status);
        EXPECT_EQ(t.weight, c.weightShown ? "1234.56" : kDashes);
        EXPECT_EQ(t.inputSignal, c.weightShown ? "1.5000" : kDashes);
        EXPECT_EQ(t.buttonsEnabled, c.restShown);
        if (c.restShown) {
            EXPECT_EQ(t.analogueOutput, "12.345");
            EXPECT_EQ(t.level1, "500.0");
            EXPECT_EQ(t.relay1, "On");
            EXPECT_EQ(t.program, ProgramTextStep::Keep);
            EXPECT_EQ(t.nextCountdown, 3);
        } else {
            const std::vector<std::string> values = OrvValues(t);
            // Index 0 and 1 were checked above against weightShown.
            for (std::size_t i = 2; i < values.size(); ++i)
                EXPECT_EQ(values[i], kDashes) << "value " << i;
            EXPECT_EQ(t.analogueUnit, "");
            EXPECT_EQ(t.program, ProgramTextStep::Blank);
            EXPECT_EQ(t.nextCountdown, 0);
        }
    }
}

TEST(OrvLiveTick, FormatsOfTheBlock) {
    LiveBlock block = Block(kOrv3Code);
    // Bit 11 selects a voltage output, and bits 0 and 1 are the two relays, so only relay 2 is on.
    Put(block, reg::kOutputBits, 1U << 11 | 1U << 1); // voltage output, relay 2 only
    // Decimals of 7 make level 2 show E's, while the other fields stay readable.
    Put(block, reg::kLevel2 + 2, 7);                  // level 2 with illegal decimals
    const OrvTick t = OrvLiveTick(block, 0);
    EXPECT_EQ(t.analogueUnit, "V");
    EXPECT_EQ(t.relay1, "Off");
    EXPECT_EQ(t.relay2, "On");
    EXPECT_EQ(t.level2, "EEEEEE");
    EXPECT_EQ(t.level1, "500.0") << "only the field with the illegal decimals";
    EXPECT_EQ(t.weight, "1234.56");

    // Negative values, six decimals, and a weight with illegal decimals.
    Put(block, reg::kSignal, 0xFFFF);
    // 0xFFFF and 0xFFFE as high and low words make -2, and six decimals show it as -0.000002.
    Put(block, reg::kSignal + 1, 0xFFFE); // -2
    Put(block, reg::kSignal + 2, 6);
    // Decimals of 9 on the gross weight turn the weight into E's as well.
    Put(block, reg::kGross + 2, 9);
    const OrvTick u = OrvLiveTick(block, 0);
    EXPECT_EQ(u.inputSignal, "-0.000002");
    EXPECT_EQ(u.weight, "EEEEEE");
    EXPECT_EQ(u.analogueOutput, "12.345");
}

TEST(OrvLiveTick, ProgramTextIsReadOnEveryEleventhOperableTick) {
    // Operable ticks, then a failed read in the middle: the count starts again after it.
    std::vector<bool> reads;
    // Each tick gets the countdown the previous one handed on, as the window keeps it.
    int countdown = 0;
    auto run = [&](const LiveBlock& block) {
        const OrvTick t = OrvLiveTick(block, countdown);
        reads.push_back(t.program == ProgramTextStep::Read);
        countdown = t.nextCountdown;
    };
    // Ticks 0 to 22 are operable and read at 0, 11 and 22. Tick 23 fails and hands on 0, so tick
    // 24, operable though over range, reads at once.
    for (int i = 0; i < 23; ++i)
        run(Block(kOrv3Code));
    run(Failed());
    run(Block(kOrv3Code, 2, 5)); // an operable tick with invalid weights counts as well
    run(Block(kOrv3Code));

    std::vector<int> readTicks;
    for (std::size_t i = 0; i < reads.size(); ++i)
        if (reads[i])
            readTicks.push_back(static_cast<int>(i));
    EXPECT_EQ(readTicks, (std::vector<int>{0, 11, 22, 24}));
}

TEST(ZunLiveTick, GrossAndNetFollowTheInstrumentsMode) {
    LiveBlock block = Block(kZun3Code);
    // With bit 6 of the weight bits clear, gross is displayed under string 300 and the gross/net
    // command is 10.
    const ZunTick gross = ZunLiveTick(block, 0, false);
    EXPECT_EQ(gross.grossWeight, "1234.56");
    EXPECT_EQ(gross.netWeight, "-25.0");
    EXPECT_EQ(gross.displayedWeight, "1234.56");
    EXPECT_EQ(gross.grossNetLabel, LoadString(300));
    EXPECT_TRUE(gross.grossShown);
    EXPECT_EQ(GrossNetCommand(gross.grossShown), 10);
    EXPECT_TRUE(gross.keysEnabled);
    EXPECT_TRUE(gross.buttonsEnabled);

    // Bit 6 set means net mode: net is displayed under string 301 and the command becomes 9.
    Put(block, reg::kWeightBits, 1U << 6);
    const ZunTick net = ZunLiveTick(block, 0, true);
    EXPECT_EQ(net.displayedWeight, "-25.0");
    EXPECT_EQ(net.grossNetLabel, LoadString(301));
    EXPECT_FALSE(net.grossShown);
    EXPECT_EQ(GrossNetCommand(net.grossShown), 9);

    // The displayed weight mirrors an illegal net value.
    Put(block, reg::kNet + 2, 8);
    EXPECT_EQ(ZunLiveTick(block, 0, true).displayedWeight, "EEEEEE");
    EXPECT_EQ(ZunLiveTick(block, 0, true).grossWeight, "1234.56");
}

TEST(ZunLiveTick, ConditionsBlankTheWeightsAndTheKeys) {
    struct Case {
        const char* name;
        LiveBlock block;
        std::string status;
        bool weightsShown; // four weight texts, the label and the keys
        bool buttonsEnabled;
    };
    // Only the calibration resistor case keeps weights and keys. Over range blanks the weights but
    // keeps the buttons. RAM error, a wrong type and no answer disable both.
    const Case cases[] = {
        {"calibration resistor connected", Block(kZun3Code, 2, 19), LoadString(10269), true, true},
        {"over range", Block(kZun3Code, 2, 5), LoadString(10255), false, true},
        {"RAM memory error", Block(kZun3Code, 2, 97), LoadString(10297), false, false},
        {"an ORV 3 at the address", Block(kOrv3Code), LoadString(10669), false, false},
        {"no answer", Failed(), LoadString(10030), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag of the previous tick stays while the weights are not known.
        const ZunTick t = ZunLiveTick(c.block, 0, false);
        EXPECT_EQ(t.statusText, c.status);
        EXPECT_EQ(t.keysEnabled, c.weightsShown);
        EXPECT_EQ(t.buttonsEnabled, c.buttonsEnabled);
        if (c.weightsShown) {
            EXPECT_EQ(t.displayedWeight, "1234.56");
            EXPECT_EQ(t.grossNetLabel, LoadString(300));
            EXPECT_EQ(t.inputSignal, "1.5000");
        } else {
            for (const std::string& w :
                 {t.displayedWeight, t.grossWeight, t.netWeight, t.inputSignal})
                EXPECT_EQ(w, kDashes);
            EXPECT_EQ(t.grossNetLabel, "");
            EXPECT_FALSE(t.grossShown);
        }
        // With the buttons disabled, the level, serial number and program text go blank too.
        if (!c.buttonsEnabled) {
            EXPECT_EQ(t.level1, kDashes);
            EXPECT_EQ(t.serialNumber, kDashes);
            EXPECT_EQ(t.program, ProgramTextStep::Blank);
        } else {
            EXPECT_EQ(t.level1, "500.0");
        }
    }
}

// The tick on the simulator's own block: the registers the windows read are the ones the
// instruments fill.
class LiveTickOnTheSimulator : public test::SimLineFixture {};

TEST_F(LiveTickOnTheSimulator, ShowsWhatTheInstrumentHolds) {

    // The tick reads the registers the simulated instrument fills, so these checks tie the
    // windows' register layout to the simulator's.
    auto orv = bus.Add(7, sim::MakeWeighingInstrument("orv3", 7));
    // With no noise, the weight stays exactly 612.3 and shows with one decimal.
    orv->SetNoise(0);
    orv->SetWeight(612.3);
    orv->SetLevel(1, 500.0F);
    orv->SetLevel(2, 800.0F);
    orv->SetAnalogueVoltage(true);
    const OrvTick t = OrvLiveTick(ReadLiveBlock(comm, 7, reg::kTransmitterBlockCount), 0);
    EXPECT_EQ(t.condition, LiveCondition::Operable);
    EXPECT_EQ(t.weight, "612.3");
    EXPECT_EQ(t.level1, "500.0");
    EXPECT_EQ(t.level2, "800.0");
    EXPECT_EQ(t.relay1, "On");
    EXPECT_EQ(t.relay2, "Off");
    EXPECT_EQ(t.analogueUnit, "V");
    // The serial number is split into the high and low 16 bits that the two registers hold.
    EXPECT_EQ(t.serialNumber,
              SerialNumberText(static_cast<std::uint16_t>(orv->SerialNumber() >> 16),
                               static_cast<std::uint16_t>(orv->SerialNumber())));

    auto zun = bus.Add(8, sim::MakeWeighingInstrument("zun3", 8));
    zun->SetNoise(0);
    zun->SetWeight(100.0);
    // Gross 100 less tare 30 gives net 70.00, which net mode displays.
    zun->SetTare(30.0);
    zun->SetNetMode(true);
    const ZunTick z = ZunLiveTick(ReadLiveBlock(comm, 8, reg::kTransmitterBlockCount), 0, true);
    EXPECT_EQ(z.grossWeight, "100.00");
    EXPECT_EQ(z.netWeight, "70.00");
    EXPECT_EQ(z.displayedWeight, "70.00");
    EXPECT_FALSE(z.grossShown);

    // A silent instrument: the poll fails without a word.
    bus.SetSilent(8, true);
    // A silent instrument gives CommunicationError and, as checked next, no prompt.
    EXPECT_EQ(ZunLiveTick(ReadLiveBlock(comm, 8, reg::kTransmitterBlockCount), 0, true).condition,
              LiveCondition::CommunicationError);
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
