// The MIV window's poll tick and those of its information and levels dialogs, worked out from
// what was read: what is shown, what is enabled, how fast the next poll comes, and when the name,
// options and program text are read again. Expected values follow the MIV's live registers:
// 40010 bit 3 zero, bit 6 net, bit 7 motion; 40011 bit 2 I/O bus faulty; the options float's
// bit 0 batching; states 0, 7, 99 and state 2 with status 96-99 inoperable.
#include "comm/modbus_crc.h"
#include "comm_fixture.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"
#include "windows/miv_live_tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pondix {
namespace {

// The type code Block writes into reg::kType by default; the tick treats it as the MIV family,
// while kOrv3Code on the next line turns the same block into LiveCondition::WrongFamily.
constexpr std::uint16_t kMiv3Code = 2003;
constexpr std::uint16_t kOrv3Code = 2001;
// The text every blanked field is compared with: weights, names, states and setpoints that cannot
// be shown.
const std::string kDashes = "------";

// Registers are addressed by their absolute number, and the block's vector starts at
// reg::kLiveBlock, so reg must lie between that start and the start plus the block's count.
void Put(LiveBlock& block, int reg, std::uint16_t value) {
    block.registers[static_cast<std::size_t>(reg - reg::kLiveBlock)] = value;
}

// A scaled value takes three registers: the 32-bit integer split by Int32ToRegisters into a high
// and a low word, then its decimals; 8540 with 2 decimals is expected as "85.40", -125 with 1 as
// "-12.5".
void PutScaled(LiveBlock& block, int reg, std::int32_t value, std::uint16_t decimals) {
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    Int32ToRegisters(value, high, low);
    Put(block, reg, high);
    Put(block, reg + 1, low);
    Put(block, reg + 2, decimals);
}

// The block a MIV in the given state answers: gross 85.40, net -12.5, signal 0.5693.
LiveBlock Block(std::uint16_t state = 2, std::uint16_t status = 0, std::uint16_t weightBits = 0,
                int count = kMivBlockCount, std::uint16_t typeCode = kMiv3Code) {
    // The defaults, state 2, status 0 and no weight bits, make the operable gross-mode case;
    // readOk marks a block that was read, unlike the default LiveBlock{} used for no answer.
    LiveBlock block;
    block.readOk = true;
    // Zero-filled to the requested length, so every register a test does not set reads 0.
    block.registers.assign(static_cast<std::size_t>(count), 0);
    Put(block, reg::kType, typeCode);
    // The information tick's serial number is checked against SerialNumberText of these two words.
    Put(block, reg::kSerialHigh, 0x0012);
    Put(block, reg::kSerialLow, 0xD687);
    Put(block, reg::kState, state);
    Put(block, reg::kStatus, status);
    Put(block, reg::kWeightBits, weightBits);
    PutScaled(block, reg::kGross, 8540, 2);
    PutScaled(block, reg::kNet, -125, 1);
    // The signal is written only into a block at least kMivInfoBlockCount long, the length the
    // information dialog reads.
    if (count >= kMivInfoBlockCount)
        PutScaled(block, reg::kSignal, 5693, 4);
    return block;
}

// The slow reads as a test sets them, counting the calls.
struct SlowReads {
    // Blank-padded as the instrument holds it; the ticks are expected to show "Silo 3".
    TextRead name{true, "Silo 3      "};
    // 1.0 has bit 0 set, so by default every operable tick enables batching.
    FloatRead options{true, 1.0F};
    int calls = 0;
    // Each call counts itself and returns the name and options as they are at that moment, so a
    // test can change them between ticks; the struct must outlive the returned reader.
    std::function<MivSlowRead()> Reader() {
        return [this] {
            ++calls;
            return MivSlowRead{name, options};
        };
    }
};

TEST(MivLiveTick, TableOfBlocks) {
    // The weight-bit masks from register 40010 described above.
    constexpr std::uint16_t kZero = 1U << 3;
    constexpr std::uint16_t kNet = 1U << 6;
    constexpr std::uint16_t kMotion = 1U << 7;
    struct Case {
        const char* name;
        LiveBlock block;
        LiveCondition condition;
        std::string state;
        std::string status;
        std::string displayed;
        std::string grossNet;
        std::string motionZero;
        bool keys;
        bool buttons;
        int nextMs;
    };
    // The gross decimals register is set to 7, a count the tick refuses, so the gross weight shows
    // "EEEEEE" while the rest stays operable.
    LiveBlock grossIllegal = Block();
    Put(grossIllegal, reg::kGross + 2, 7);
    // Net mode with net decimals 9: the net weight, which is the one displayed, shows "EEEEEE".
    LiveBlock netIllegal = Block(2, 0, kNet);
    Put(netIllegal, reg::kNet + 2, 9);
    const std::string normal = LoadString(10202);
    const std::string noError = LoadString(10250);
    const std::string gross = LoadString(300);
    const std::string net = LoadString(301);
    const Case cases[] = {
        {"gross mode", Block(), LiveCondition::Operable, normal, noError, "85.40", gross, "", true,
         true, 200},
        {"net mode", Block(2, 0, kNet), LiveCondition::Operable, normal, noError, "-12.5", net, "",
         true, true, 200},
        {"illegal gross mirrored", grossIllegal, LiveCondition::Operable, normal, noError, "EEEEEE",
         gross, "", true, true, 200},
        {"illegal net mirrored", netIllegal, LiveCondition::Operable, normal, noError, "EEEEEE",
         net, "", true, true, 200},
        {"zero", Block(2, 0, kZero), LiveCondition::Operable, normal, noError, "85.40", gross,
         LoadString(302), true, true, 200},
        {"motion", Block(2, 0, kMotion), LiveCondition::Operable, normal, noError, "85.40", gross,
         LoadString(303), true, true, 200},
        {"zero wins over motion", Block(2, 0, kZero | kMotion), LiveCondition::Operable, normal,
         noError, "85.40", gross, LoadString(302), true, true, 200},
        {"state 2 + 97 inoperable", Block(2, 97, kZero), LiveCondition::Inoperable, normal,
         LoadString(10297), kDashes, "", "", false, false, 1000},
        {"state 2 + 95 operable", Block(2, 95, kZero), LiveCondition::Operable, normal,
         "Instrument error (Err. 95)!", kDashes, "", "", false, true, 200},
        {"over range", Block(2, 5), LiveCondition::Operable, normal, LoadString(10255), kDashes, "",
         "", false, true, 200},
        {"local set-up", Block(3), LiveCondition::Operable, LoadString(10203), noError, "85.40",
         gross, "", true, true, 200},
        // Status 0 leaves the weights and keys even where nothing else can be operated.
        {"boot", Block(99), LiveCondition::Inoperable, LoadString(10210), noError, "85.40", gross,
         "", true, false, 1000},
        {"an ORV 3 at the address", Block(2, 0, 0, kMivBlockCount, kOrv3Code),
         LiveCondition::WrongFamily, kNoStateText, LoadString(10671), kDashes, "", "", false, false,
         1000},
        {"no answer", LiveBlock{}, LiveCondition::CommunicationError, kNoStateText,
         LoadString(10030), kDashes, "", "", false, false, 1000},
    };
    // Every case starts with fresh reads and an empty memory, so each is the window's first tick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowReads reads;
        const MivTick t = MivLiveTick(c.block, MivWindowMemory{}, reads.Reader());
        EXPECT_EQ(t.condition, c.condition);
        EXPECT_EQ(t.stateText, c.state);
        EXPECT_EQ(t.statusText, c.status);
        EXPECT_EQ(t.displayedWeight, c.displayed);
        EXPECT_EQ(t.grossNetLabel, c.grossNet);
        EXPECT_EQ(t.motionZeroLabel, c.motionZero);
        EXPECT_EQ(t.keysEnabled, c.keys);
        EXPECT_EQ(t.buttonsEnabled, c.buttons);
        EXPECT_EQ(t.nextPollMs, c.nextMs);
        // Where the display is dashed, both stored weights are dashed with it.
        if (c.displayed == kDashes) {
            EXPECT_EQ(t.grossWeight, kDashes);
            EXPECT_EQ(t.netWeight, kDashes);
        }
        // The first operable tick reads the name; an inoperable one blanks it.
        EXPECT_EQ(reads.calls, c.buttons ? 1 : 0);
        EXPECT_EQ(t.memory.name, c.buttons ? "Silo 3" : kDashes);
        // Batching follows the buttons because the default options float has bit 0 set and an
        // inoperable tick disables it.
        EXPECT_EQ(t.batchingEnabled, c.buttons);
    }
    // The gross weight and the net weight each keep their own decimals.
    const MivTick t = MivLiveTick(Block(2, 0, kNet), MivWindowMemory{}, SlowReads{}.Reader());
    EXPECT_EQ(t.grossWeight, "85.40");
    EXPECT_EQ(t.netWeight, "-12.5");
    EXPECT_FALSE(t.memory.grossMode);
    EXPECT_EQ(GrossNetCommand(t.memory.grossMode), 9);
    EXPECT_TRUE(MivLiveTick(Block(), t.memory, SlowReads{}.Reader()).memory.grossMode);
}

TEST(MivLiveTick, NameOptionsAndMessageAreReadOnTheFirstAndEverySixthOperableTick) {
    SlowReads reads;
    MivWindowMemory memory;
    std::vector<int> readTicks;
    std::vector<std::string> names;
    // Each run feeds the previous tick's memory into the next and records the index of any tick on
    // which the reader was called.
    auto run = [&](const LiveBlock& block) {
        const int before = reads.calls;
        const MivTick t = MivLiveTick(block, memory, reads.Reader());
        if (reads.calls != before)
            readTicks.push_back(static_cast<int>(names.size()));
        names.push_back(t.memory.name);
        memory = t.memory;
        return t;
    };
    // Register 40011 bit 2 marks the I/O bus as faulty.
    LiveBlock ioFaulty = Block();
    Put(ioFaulty, reg::kOutputBits, 1U << 2);

    run(Block());                // 0: read
    reads.name.text = "Renamed"; //    the instrument is renamed meanwhile
    for (int i = 1; i < 6; ++i)  // 1-5: the name stays
        run(ioFaulty);
    EXPECT_EQ(memory.message, "") << "the I/O bus flag waits for the slow refresh";
    MivTick t = run(ioFaulty); // 6: read
    EXPECT_EQ(t.memory.name, "Renamed");
    EXPECT_EQ(t.memory.message, LoadString(10220));
    run(Block(2, 97)); // 7: inoperable: name blanked, message kept
    EXPECT_EQ(memory.message, LoadString(10220));
    // After an inoperable tick the slow reads come on the very next operable one rather than after
    // six more.
    t = run(Block()); // 8: operable again: read at once
    EXPECT_EQ(t.memory.message, "");
    run(LiveBlock{}); // 9: no answer: the message is cleared too
    EXPECT_EQ(memory.message, "");
    // Status 5 dashes the weights yet leaves the instrument operable, so this tick reads again
    // after the no-answer tick 9.
    run(Block(2, 5)); // 10: operable, weights invalid: counts as well

    // Tick 0 reads, ticks 1-5 count down, tick 6 reads; ticks 7 and 9 break the count, so ticks 8
    // and 10 read at once.
    EXPECT_EQ(readTicks, (std::vector<int>{0, 6, 8, 10}));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Silo 3", "Silo 3", "Silo 3", "Silo 3", "Silo 3", "Silo 3",
                                        "Renamed", kDashes, "Renamed", kDashes, "Renamed"}));
}

// Cases 1.75 true and 0.5 false show the float's whole part being tested: 1.75 counts as 1, 0.5 as
// 0, -3 keeps bit 0, while 1e30, NaN, infinity and a failed read give no batching.
TEST(MivLiveTick, BatchingButtonFollowsTheOptionsFloat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        FloatRead options;
        bool batching;
    };
    const Case cases[] = {
        {{true, 3.0F}, true},   {{true, 2.0F}, false}, {{false, 3.0F}, false},
        {{true, 1.75F}, true},  {{true, 0.5F}, false}, {{true, -3.0F}, true},
        {{true, 1e30F}, false}, {{true, nan}, false},  {{true, inf}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options.ok << " " << c.options.value);
        SlowReads reads;
        reads.options = c.options;
        MivTick t = MivLiveTick(Block(), MivWindowMemory{}, reads.Reader());
        EXPECT_EQ(t.batchingEnabled, c.batching);
        // The flag stays until the next slow refresh, and an inoperable tick disables the button.
        reads.options = {true, c.batching ? 2.0F : 3.0F};
        t = MivLiveTick(Block(), t.memory, reads.Reader());
        EXPECT_EQ(t.batchingEnabled, c.batching);
        // State 7 is inoperable, which disables batching whatever the remembered flag.
        EXPECT_FALSE(MivLiveTick(Block(7), t.memory, reads.Reader()).batchingEnabled);
    }
}

// Trailing blanks, tabs, carriage returns and line feeds go; leading blanks stay, and only a
// failed read gives dashes.
TEST(MivNameText, TrailingWhiteSpaceGoesAndAFailedReadShowsDashes) {
    const struct {
        TextRead read;
        std::string shown;
    } cases[] = {
        {{true, "Silo 3      "}, "Silo 3"},
        {{true, "            "}, ""},
        {{true, "Tank\t\r\n "}, "Tank"},
        {{true, "  Left"}, "  Left"},
        {{true, "ABCDEFGHIJKL"}, "ABCDEFGHIJKL"},
        {{true, ""}, ""},
        {{false, ""}, kDashes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MivNameText(c.read), c.shown) << '"' << c.read.text << '"';
    // Through the window's tick: an all-blank name shows empty, a failed read dashes.
    SlowReads blank;
    blank.name = {true, "            "};
    EXPECT_EQ(MivLiveTick(Block(), {}, blank.Reader()).memory.name, "");
    SlowReads failed;
    failed.name = {false, ""};
    EXPECT_EQ(MivLiveTick(Block(), {}, failed.Reader()).memory.name, kDashes);
}

// The name is read on every operable tick, the program text on the first and then every eleventh.
TEST(MivDispInfoTick, NameEveryTickProgramEveryEleventh) {
    int programReads = 0;
    int nameReads = 0;
    auto readProgram = [&] {
        ++programReads;
        return std::string("MIV3-212");
    };
    auto readName = [&] {
        ++nameReads;
        return TextRead{true, "Silo 3  "};
    };
    MivInfoMemory memory;
    const MivInfoTick first =
        MivDispInfoTick(Block(2, 0, 0, kMivInfoBlockCount), memory, readProgram, readName);
    EXPECT_EQ(first.condition, LiveCondition::Operable);
    EXPECT_EQ(first.name, "Silo 3");
    EXPECT_EQ(first.memory.program, "MIV3-212");
    EXPECT_EQ(first.serialNumber, SerialNumberText(0x0012, 0xD687));
    EXPECT_EQ(first.grossWeight, "85.40");
    EXPECT_EQ(first.inputSignal, "0.5693");
    EXPECT_TRUE(first.renameEnabled);
    EXPECT_EQ(first.nextPollMs, 200);
    memory = first.memory;
    // Eleven more ticks make twelve: twelve name reads and a second program read on tick 11.
    for (int i = 1; i < 12; ++i)
        memory = MivDispInfoTick(Block(2, 0, 0, kMivInfoBlockCount), memory, readProgram, readName)
                     .memory;
    EXPECT_EQ(nameReads, 12);
    EXPECT_EQ(programReads, 2) << "ticks 0 and 11";

    // A status error hides the weights only.
    const MivInfoTick error =
        MivDispInfoTick(Block(2, 5, 0, kMivInfoBlockCount), memory, readProgram, readName);
    EXPECT_EQ(error.grossWeight, kDashes);
    EXPECT_EQ(error.inputSignal, kDashes);
    EXPECT_EQ(error.name, "Silo 3");
    EXPECT_TRUE(error.renameEnabled);

    // Inoperable, another family, no answer: all blank, no reads, once a second; the program is
    // read again on the next operable tick.
    for (const LiveBlock& block : {Block(2, 98, 0, kMivInfoBlockCount),
                                   Block(2, 0, 0, kMivInfoBlockCount, kOrv3Code), LiveBlock{}}) {
        const int namesBefore = nameReads;
        const MivInfoTick t = MivDispInfoTick(block, memory, readProgram, readName);
        EXPECT_EQ(nameReads, namesBefore);
        for (const std::string& text :
             {t.name, t.memory.program, t.serialNumber, t.grossWeight, t.inputSignal})
            EXPECT_EQ(text, kDashes);
        EXPECT_FALSE(t.renameEnabled);
        EXPECT_EQ(t.nextPollMs, 1000);
        EXPECT_EQ(t.memory.programCountdown, 0);
    }
    // A fresh memory with a failed name read: the name is dashed, yet rename stays enabled because
    // the instrument itself is operable.
    const MivInfoTick failedName =
        MivDispInfoTick(Block(2, 0, 0, kMivInfoBlockCount), MivInfoMemory{}, readProgram, [] {
            return TextRead{false, ""};
        });
    EXPECT_EQ(failedName.name, kDashes);
    EXPECT_TRUE(failedName.renameEnabled);
}

// Each level takes three registers: high word, low word, decimals.
TEST(MivLevelsLiveTick, LevelsStatesAndSetpoints) {
    MivLevelsBlock block;
    block.readOk = true;
    for (int n = 0; n < kMivLevelCount; ++n) {
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        // 3000 times the level number with 2 decimals: level 1 is 30.00, level 7 21000, hence
        // "210.00".
        Int32ToRegisters(3000 * (n + 1), high, low); // 30.00, 60.00, ...
        block.levels[static_cast<std::size_t>(3 * n)] = high;
        block.levels[static_cast<std::size_t>(3 * n + 1)] = low;
        block.levels[static_cast<std::size_t>(3 * n + 2)] = 2;
    }
    // Index 23 is level 8's decimals register, set to a count the tick refuses.
    block.levels[3 * 7 + 2] = 7;                      // level 8 with illegal decimals
    // Bit n stands for level n+1: 0b1000'0101 sets bits 0, 2 and 7.
    block.states = 0b1000'0101;                       // levels 1, 3 and 8
    // Two setpoints of three registers each: 0/100 with 0 decimals is "100"; 0xFFFF/0xFF38 is the
    // 32-bit -200, with 1 decimal "-20.0".
    block.setpoints = {0, 100, 0, 0xFFFF, 0xFF38, 1}; // 100 and -20.0
    const MivLevelsTick t = MivLevelsLiveTick(block);
    EXPECT_EQ(t.levels[0], "30.00");
    EXPECT_EQ(t.levels[6], "210.00");
    EXPECT_EQ(t.levels[7], "EEEEEE");
    EXPECT_EQ(t.states,
              (std::array<std::string, kMivLevelCount>{"1", "0", "1", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(t.setpoint1, "100");
    EXPECT_EQ(t.setpoint2, "-20.0");
    EXPECT_TRUE(t.entryEnabled);
    // A read block polls again after 100 ms, a failed one after 500 ms.
    EXPECT_EQ(t.nextPollMs, 100);

    block.readOk = false;
    const MivLevelsTick failed = MivLevelsLiveTick(block);
    for (std::size_t n = 0; n < kMivLevelCount; ++n) {
        EXPECT_EQ(failed.levels[n], kDashes);
        EXPECT_EQ(failed.states[n], kDashes);
    }
    EXPECT_EQ(failed.setpoint1, kDashes);
    EXPECT_EQ(failed.setpoint2, kDashes);
    EXPECT_FALSE(failed.entryEnabled);
    EXPECT_EQ(failed.nextPollMs, 500);
}

// Each expected value is the string id MivSetUpRefusal returns, 0 meaning the action is allowed.
TEST(MivSetUpRefusal, EachActionTakesItsStates) {
    // Per state 0-9 and 99: edit, show, batching (0 = allowed).
    const struct {
        std::uint16_t state;
        int edit;
        int show;
        int batching;
    } cases[] = {
        {0, 10330, 10330, 10661},
        {1, 0, 0, 0},
        {2, 0, 0, 0},
        {3, 10330, 0, 10661},
        {4, 0, 0, 10661},
        {5, 10330, 10330, 10661},
        {6, 0, 0, 0},
        {7, 10330, 10330, 10661},
        {8, 10330, 10330, 10661},
        {9, 0, 0, 0},
        {99, 10330, 10330, 10661},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(MivSetUpRefusal(MivSetUpAction::Edit, c.state), c.edit);
        EXPECT_EQ(MivSetUpRefusal(MivSetUpAction::Show, c.state), c.show);
        EXPECT_EQ(MivSetUpRefusal(MivSetUpAction::EditBatching, c.state), c.batching);
    }
}

// The levels dialog's three reads on the wire: in order, and a failure skips those behind it.
class MivLevelsReadTest : public test::CommFixture {
protected:
    // A function 3 answer: slave, function, byte count, each word high byte first; two bytes of
    // room are added, then the CRC is written over everything before them.
    static test::Bytes Reply(std::uint8_t slave, const std::vector<std::uint16_t>& values) {
        test::Bytes reply = {slave, 0x03, static_cast<std::uint8_t>(2 * values.size())};
        for (const std::uint16_t v : values) {
            reply.push_back(static_cast<std::uint8_t>(v >> 8));
            reply.push_back(static_cast<std::uint8_t>(v & 0xFF));
        }
        reply.resize(reply.size() + 2);
        AppendModbusCrc(reply.data(), reply.size() - 2);
        return reply;
    }
    // The start field is the offset from 40001: 0x0FC6 is 4038, hence 44039; 0x2C is 44 and 0x1E
    // is 30.
    const test::Bytes levelsRequest = test::HexBytes("03 03 0F C6 00 18", true);    // 24 from 44039
    const test::Bytes statesRequest = test::HexBytes("03 03 00 2C 00 01", true);    // 1 from 40045
    const test::Bytes setpointsRequest = test::HexBytes("03 03 00 1E 00 06", true); // 40031
};

TEST_F(MivLevelsReadTest, ThreeReadsInOrderAndAFailureSkipsTheRest) {
    Open();
    std::vector<std::uint16_t> levels(24, 0);
    levels[1] = 1234;
    levels[2] = 1;
    line.Expect(levelsRequest, Reply(3, levels));
    line.Expect(statesRequest, Reply(3, {0x00FF}));
    line.Expect(setpointsRequest, Reply(3, {0, 5, 0, 0, 6, 0}));
    MivLevelsBlock block = ReadMivLevelsBlock(comm, 3);
    EXPECT_TRUE(block.readOk);
    EXPECT_EQ(block.levels[1], 1234);
    EXPECT_EQ(block.states, 0x00FF);
    EXPECT_EQ(block.setpoints[4], 6);
    EXPECT_TRUE(line.ScriptDone());

    // The level states refused: the setpoints are not asked for.
    line.Expect(levelsRequest, Reply(3, levels));
    // An exception answer: the function with its high bit set and exception code 2.
    line.Expect(statesRequest, test::HexBytes("03 83 02", true));
    EXPECT_FALSE(ReadMivLevelsBlock(comm, 3).readOk);
    EXPECT_TRUE(line.ScriptDone());

    // No answer to the first read: three attempts, nothing else.
    for (int i = 0; i < 3; ++i)
        line.Expect(levelsRequest, {});
    EXPECT_FALSE(ReadMivLevelsBlock(comm, 3).readOk);
    EXPECT_TRUE(line.ScriptDone());
    // Three requests in the first read, two in the second, three in the last: eight in all.
    EXPECT_EQ(line.Written().size(), 8U);
    EXPECT_TRUE(prompter.Prompts().empty()) << "the poll is silent";
}

// The ticks on the simulator's own registers.
class MivTicksOnTheSimulator : public test::SimLineFixture {};

TEST_F(MivTicksOnTheSimulator, ShowWhatTheInstrumentHolds) {

    auto miv = bus.Add(6, sim::MakeMivInstrument(6));
    ASSERT_NE(miv, nullptr);
    // No noise, so the weights read back exactly as set.
    miv->SetNoise(0);
    miv->SetWeight(95.0);
    miv->SetTare(20.0);
    miv->SetNetMode(true);
    miv->SetIoBusFaulty(true);
    miv->SetOptions(3.0F);
    miv->SetMivLevel(2, 96.5F);
    miv->SetSetpoint(2, 250.0);
    // The slow reads go over the line, so they show what the simulator holds at the moment of the
    // tick.
    auto slowReads = [&] { return MivSlowRead{ReadMivName(comm, 6), ReadMivOptions(comm, 6)}; };

    // Gross 95 less tare 20 gives net 75, the displayed weight in net mode.
    const MivTick t = MivLiveTick(ReadLiveBlock(comm, 6, kMivBlockCount), {}, slowReads);
    EXPECT_EQ(t.condition, LiveCondition::Operable);
    EXPECT_EQ(t.grossWeight, "95.00");
    EXPECT_EQ(t.netWeight, "75.00");
    EXPECT_EQ(t.displayedWeight, "75.00");
    EXPECT_EQ(t.grossNetLabel, LoadString(301));
    EXPECT_EQ(t.memory.name, "Scale 6");
    EXPECT_EQ(miv->Name(), "Scale 6     ") << "kept blank-padded in the instrument";
    EXPECT_TRUE(t.batchingEnabled);
    EXPECT_EQ(t.memory.message, LoadString(10220));

    miv->SetOptions(2.0F);
    miv->SetIoBusFaulty(false);
    miv->SetWeight(0.0);
    miv->SetMotion(true);
    // An empty memory again makes this a first tick, so options and message are read anew:
    // batching off, message cleared.
    const MivTick u = MivLiveTick(ReadLiveBlock(comm, 6, kMivBlockCount), {}, slowReads);
    EXPECT_FALSE(u.batchingEnabled);
    EXPECT_EQ(u.memory.message, "");
    // Weight 0 sets the zero bit, and zero wins over motion as in the table.
    EXPECT_EQ(u.motionZeroLabel, LoadString(302)) << "zero and motion both set";

    // Levels: 30.00 steps as delivered, level 2 as entered; the states follow the gross weight.
    miv->SetMotion(false);
    miv->SetNetMode(false);
    miv->SetWeight(100.0);
    // Gross 100 reaches levels 30.00, 96.50 and 90.00 but not level 4 at 120.00, so only the first
    // three states are 1.
    const MivLevelsTick levels = MivLevelsLiveTick(ReadMivLevelsBlock(comm, 6));
    EXPECT_EQ(levels.levels[0], "30.00");
    EXPECT_EQ(levels.levels[1], "96.50");
    EXPECT_EQ(levels.levels[7], "240.00");
    EXPECT_EQ(levels.states,
              (std::array<std::string, kMivLevelCount>{"1", "1", "1", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(levels.setpoint1, "100.00");
    EXPECT_EQ(levels.setpoint2, "250.00");

    // The information dialog's 30 registers carry the input signal.
    const MivInfoTick info = MivDispInfoTick(
        ReadLiveBlock(comm, 6, kMivInfoBlockCount), {},
        [&] { return ReadProgramText(comm, 6, false, kNoOwner); },
        [&] { return ReadMivName(comm, 6); });
    EXPECT_EQ(info.memory.program, "MIV3-212");
    EXPECT_EQ(info.inputSignal, "0.6667") << "2 mV/V x 100 / 300";
    EXPECT_EQ(info.name, "Scale 6");

    // Silent: every poll fails without a word.
    bus.SetSilent(6, true);
    EXPECT_EQ(MivLiveTick(ReadLiveBlock(comm, 6, kMivBlockCount), {}, slowReads).condition,
              LiveCondition::CommunicationError);
    EXPECT_FALSE(MivLevelsLiveTick(ReadMivLevelsBlock(comm, 6)).entryEnabled);
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix
