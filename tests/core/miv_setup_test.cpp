// The MIV set-up model against the simulated MIV 3: the requests of every group read, in order
// and size; which instruments the model refuses; how the main and batch tables show their values
// and units; and where a special parameter is read from and written to.
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "sim/miv_instrument.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pondix {
namespace {

using Reads = std::vector<std::pair<int, int>>; // first register, register count

// Slave address the simulated MIV is placed at; every successful Init in these tests passes it and
// GetAddress reports it back.
constexpr int kAddress = 3;
constexpr int kFirstNormal = 41000;
// 41000 + 338 = 41338: the first special-parameter register, right after the 159 normal parameters
// of two registers each (41000 + 318 = 41318), leaving a gap before 41338.
constexpr int kFirstSpecial = kFirstNormal + 338; // the simulated MIV's layout
// First register of the batch group; 154 batch floats of two registers each run to 41707.
constexpr int kFirstBatch = 41400;

class MivSetupTest : public test::SimLineFixture {
protected:
    // Adds a simulated MIV 3 at kAddress to the fixture's bus and returns it, so a test can
    // reshape its groups and inspect the log of requests it received.
    std::shared_ptr<sim::MivInstrument> PlaceMiv() {
        return bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
    }
    // Turns the instrument's request log into (first register, count) pairs, so a whole read
    // sequence compares against a Reads list by equality, order included.
    static Reads ReadsOf(const sim::Instrument& instrument) {
        Reads reads;
        for (const auto& read : instrument.Reads())
            reads.emplace_back(read.reg, read.count);
        return reads;
    }
    // Special k is named "Special k", in t/h, with 2 decimals, limits ±1000 and value k + 0.25;
    // special 19 therefore reads back as "19.25".
    static std::vector<sim::SpecialParameter> Specials(int count) {
        std::vector<sim::SpecialParameter> specials;
        for (int k = 0; k < count; ++k)
            specials.push_back({"Special " + std::to_string(k), "t/h", 2,
                                static_cast<float>(k) + 0.25F, -1000.0F, 1000.0F});
        return specials;
    }
    // Plain texts "Text 0", "Text 1", ..., short enough to end with a zero byte inside their
    // twelve characters.
    static std::vector<std::string> Strings(int count) {
        std::vector<std::string> strings;
        for (int s = 0; s < count; ++s)
            strings.push_back("Text " + std::to_string(s));
        return strings;
    }
};

// The requests of each group, as the instrument saw them.
Reads NormalReads() {
    // 159 normal floats take 318 registers, asked for in chunks of at most 100: 100 + 100 + 100 +
    // 18.
    return {{41000, 100}, {41100, 100}, {41200, 100}, {41300, 18}};
}
Reads BatchReads() {
    // 154 batch floats take 308 registers: 100 + 100 + 100 + 8.
    return {{41400, 100}, {41500, 100}, {41600, 100}, {41700, 8}};
}
// Concatenates the request lists in the order given, so the expected sequence reads like the order
// of the groups.
Reads Joined(std::initializer_list<Reads> parts) {
    Reads all;
    for (const Reads& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A full MIV set-up: 159 normal, 154 batch, 20 special parameters and 20 strings.
TEST_F(MivSetupTest, ReadAllTakesEveryGroupInItsOrderAndChunks) {
    auto miv = PlaceMiv();
    // The special group starts 338 registers after the first normal one, at kFirstSpecial.
    miv->SetSpecialGroup(338, Specials(20));
    miv->SetStringGroup(44500, Strings(20));
    CMivSetup model(comm);
    // Init returns 1 when the instrument fits the model; the empty string is the prefix that a
    // refusal message would get.
    ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
    EXPECT_EQ(model.GetAddress(), kAddress);
    EXPECT_EQ(model.GetFirstBatchReg(), kFirstBatch);
    EXPECT_EQ(model.GetBatchCount(), 154);
    EXPECT_EQ(model.GetFirstStringReg(), 44500);
    EXPECT_EQ(model.GetOptions() & kMivOptionBatching, kMivOptionBatching);
    // Drops the requests Init made, so only ReadAll's requests are compared below.
    miv->ClearLog();

    ASSERT_EQ(model.ReadAll(true, kNoOwner), 1);
    Reads texts;
    // Each special's text is its own 16-register request, from kFirstSpecial + 1000 and two
    // registers further for each following special: 20 requests here.
    for (int k = 0; k < 20; ++k)
        texts.emplace_back(kFirstSpecial + 1000 + 2 * k, 16);
    // A string takes 6 registers (12 characters); 20 strings are 120 registers, chunked as 96 (16
    // strings) + 24 (4 strings).
    const Reads strings{{44500, 96}, {44596, 24}}; // 16 and 4 strings
    EXPECT_EQ(ReadsOf(*miv),
              Joined({NormalReads(), BatchReads(), {{kFirstSpecial, 40}}, texts, strings}));
    // A successful read raises no prompt.
    EXPECT_TRUE(prompter.Prompts().empty());

    EXPECT_EQ(model.GetValueText(miv_slot::kInstrumentAddress), "3");
    EXPECT_EQ(model.GetValueText(miv_slot::kCapacity), "300.00") << "resolution 0.01";
    EXPECT_EQ(model.GetUnit(miv_slot::kCapacity), "kg");
    // Slots 0 to 158 hold the 159 normal parameters.
    EXPECT_EQ(model.GetValueText(158), "1.00") << "the last normal parameter";
    // Slot 159 is past the normal group, so the read leaves it at the cleared value 999.
    EXPECT_EQ(model.GetValue(159), 999.0F) << "never read";
    // Special slots start at 169, so slot 188 = 169 + 19 is the twentieth special, and it takes
    // its label, unit and decimals from the instrument.
    EXPECT_EQ(model.GetLabel(188), "Special 19");
    EXPECT_EQ(model.GetUnit(188), "t/h");
    EXPECT_EQ(model.GetValueText(188), "19.25");
    // By the batch labels tested below, slots 0–3 are shared and each of the six activities takes
    // 25 slots from slot 4, so slot 153 is activity 6's scale factor and the group has 4 + 6 × 25
    // = 154 slots.
    EXPECT_EQ(model.GetValueText({SlotGroup::Batch, miv_batch::Slot(6, miv_batch::kScaleFactor)}),
              "1.000")
        << "the last batch parameter";
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 0}), "Text 0");
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 19}), "Text 19");
}

// Each wrapper reads its own groups only, in the same chunks.
TEST_F(MivSetupTest, WrappersReadTheirGroupsOnly) {
    auto miv = PlaceMiv(); // as delivered: 2 special parameters, 16 strings from 44600
    CMivSetup model(comm);
    ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
    // Two delivered specials: one request of 2 × 2 registers.
    const Reads special{{kFirstSpecial, 4}};
    const Reads texts{{kFirstSpecial + 1000, 16}, {kFirstSpecial + 1002, 16}};
    // The 16 delivered strings from 44600, in one request of 16 × 6 = 96 registers.
    const Reads strings{{44600, 96}};
    // One read call per row, with the exact request log it must produce.
    struct Case {
        const char* what;
        bool (*read)(CMivSetup&);
        Reads expected;
    };
    const Case cases[] = {
        {"normal", [](CMivSetup& m) { return m.ReadNormal(true, kNoOwner); }, NormalReads()},
        {"batch", [](CMivSetup& m) { return m.ReadBatch(false, true, kNoOwner); }, BatchReads()},
        {"batch and strings", [](CMivSetup& m) { return m.ReadBatch(true, true, kNoOwner); },
         Joined({BatchReads(), strings})},
        {"special", [](CMivSetup& m) { return m.ReadSpecial(false, true, kNoOwner); }, special},
        {"special and texts", [](CMivSetup& m) { return m.ReadSpecial(true, true, kNoOwner); },
         Joined({special, texts})},
        {"strings", [](CMivSetup& m) { return m.ReadStrings(true, kNoOwner); }, strings},
        {"texts without the values",
         [](CMivSetup& m) { return m.ReadSetup(false, false, false, false, true, true, kNoOwner); },
         texts},
        {"the generic read without texts",
         [](CMivSetup& m) { return m.ReadSetup(false, true, kNoOwner); },
         Joined({NormalReads(), BatchReads(), special, strings})},
    };
    // The log is cleared before each row but the model is not, so later rows read into a model
    // filled by earlier ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        miv->ClearLog();
        EXPECT_EQ(c.read(model), 1);
        EXPECT_EQ(ReadsOf(*miv), c.expected);
    }
    // Strings end at the first zero byte; the delivered names.
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 5}), "Discharging");
    // An unused string slot shows empty text.
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 6}), "");
    // String labels count from 1, so index 5 is labelled "6: ...".
    EXPECT_EQ(model.GetLabel({SlotGroup::String, 5}), "6: Activity name:");
    EXPECT_EQ(model.GetLabel({SlotGroup::String, 19}), "String set-up 20:");
    // Slot 170 is the second delivered special; its label and two-decimal value come from the
    // instrument.
    EXPECT_EQ(model.GetLabel(170), "Tare limit");
    EXPECT_EQ(model.GetValueText(170), "50.00");
}

// Empty groups are not asked for; a string of twelve characters has no zero byte to end it.
TEST_F(MivSetupTest, EmptyGroupsCostNoRequestAndFullStringsEndAfterTwelve) {
    auto miv = PlaceMiv();
    // An empty special group and a batch group of zero registers: neither group may cause a
    // request.
    miv->SetSpecialGroup(338, {});
    miv->SetBatchGroup(0, 0);
    // A twelve-character string fills all 6 registers of its slot.
    miv->SetStringGroup(44600, {"ABCDEFGHIJKL"});
    CMivSetup model(comm);
    ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
    miv->ClearLog();
    ASSERT_EQ(model.ReadAll(true, kNoOwner), 1);
    // Only the normal group and the one 6-register string request remain; there is no batch,
    // special or text request.
    EXPECT_EQ(ReadsOf(*miv), Joined({NormalReads(), {{44600, 6}}}));
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 0}), "ABCDEFGHIJKL");
    // The batch group was never read, so its slots keep 999.
    EXPECT_EQ(model.GetValue({SlotGroup::Batch, 0}), 999.0F);
}

// The first failing request ends the read; what was read before keeps its new value.
TEST_F(MivSetupTest, FailedRequestEndsTheReadAndKeepsWhatCameBefore) {
    auto miv = PlaceMiv();
    CMivSetup model(comm);
    ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
    // Refuses the second batch chunk with a slave device failure exception.
    miv->RefuseReads(41500, sim::kSlaveDeviceFailure);
    miv->ClearLog();
    // ReadAll returns 0 and reports the failure in exactly one prompt.
    EXPECT_EQ(model.ReadAll(true, kNoOwner), 0);
    EXPECT_EQ(prompter.Prompts().size(), 1U);
    const Reads expected = Joined({NormalReads(), {{41400, 100}, {41500, 100}}});
    EXPECT_EQ(ReadsOf(*miv), expected) << "the refused request is not repeated";
    EXPECT_EQ(model.GetValueText(miv_slot::kInstrumentAddress), "3");
    // Slot(1, 7) lies in the 41400 chunk, which arrived before the refusal.
    EXPECT_EQ(model.GetValue({SlotGroup::Batch, miv_batch::Slot(1, 7)}), 1.0F)
        << "first batch chunk";
    // Slot(3, 7) falls in the refused 41500 chunk, so it stays cleared.
    EXPECT_EQ(model.GetValue({SlotGroup::Batch, miv_batch::Slot(3, 7)}), 999.0F)
        << "second batch chunk";
    // Slot 169 is the first special slot; its group comes after batch, so it was never asked for.
    EXPECT_EQ(model.GetValue(169), 999.0F) << "special group not reached";
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 0}), "") << "strings not reached";
}

// A special slot 169 + k is read from first special + 2k and written to the same register, which
// on this instrument is first normal + 338 + 2k.
TEST_F(MivSetupTest, SpecialSlotIsWrittenWhereItWasRead) {
    auto miv = PlaceMiv();
    // Three specials occupy slots 169 to 171 and registers 41338 to 41343.
    miv->SetSpecialGroup(338, Specials(3));
    CMivSetup model(comm);
    ASSERT_EQ(model.Init(kAddress, "", kNoOwner), 1);
    ASSERT_EQ(model.ReadAll(true, kNoOwner), 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(model.GetSlotRegister(169 + k), kFirstNormal + 338 + 2 * k);
        EXPECT_EQ(model.GetSlotRegister(169 + k), model.GetFirstSpecialReg() + 2 * k);
    }
    // Normal slot n sits at 41000 + 2n; capacity is slot 16, so 41032.
    EXPECT_EQ(model.GetSlotRegister(miv_slot::kCapacity), kFirstNormal + 32);
    // Batch slot n sits at 41400 + 2n: 153 → 41706.
    EXPECT_EQ(model.GetSlotRegister({SlotGroup::Batch, 153}), kFirstBatch + 306);
    // String n sits at its group start + 6n; the delivered group starts at 44600, so string 2 is
    // at 44612.
    EXPECT_EQ(model.GetSlotRegister({SlotGroup::String, 2}), 44612);
    // The special's decimals come from the instrument's definition, which gives 2 in Specials.
    EXPECT_EQ(model.GetDecimals(170), 2);

    // Writes 42.5 through the generic float write to the register the model names, then reads the
    // special group back; "42.50" shows the write landed in the same register that read it.
    ASSERT_TRUE(WriteFloatValue(comm, kAddress, model.GetSlotRegister(170), 42.5F, 0, kNoOwner));
    ASSERT_EQ(model.ReadSpecial(false, true, kNoOwner), 1);
    EXPECT_EQ(model.GetValueText(170), "42.50");
}

TEST_F(MivSetupTest, InitRefusesWhatTheMivModelCannotHold) {
    // A row names the instrument type to place, a change that pushes it past one limit of the
    // model, and the message expected after the prefix.
    struct Case {
        const char* what;
        const char* type;
        void (*change)(sim::StandardInstrument&);
        const char* message;
    };
    const char* notCompatible =
        "Connected instrument is not compatible with this version of Pondix";
    // Each MIV row goes one past a limit (set-up version 1, 159 normal, 20 special, 154 batch, 20
    // strings), or changes the announced set-up version.
    const Case cases[] = {
        {"an ORV", "orv3", [](sim::StandardInstrument&) {}, "Connected instrument is NOT a MIV 3"},
        {"set-up version 2", "miv3", [](sim::StandardInstrument& i) { i.AnnounceSetup(2.0F, 159); },
         notCompatible},
        {"160 normal", "miv3", [](sim::StandardInstrument& i) { i.AnnounceSetup(1.0F, 160); },
         notCompatible},
        {"21 special", "miv3",
         [](sim::StandardInstrument& i) { i.SetSpecialGroup(338, Specials(21)); }, notCompatible},
        {"155 batch", "miv3", [](sim::StandardInstrument& i) { i.SetBatchGroup(41400, 155); },
         notCompatible},
        {"21 strings", "miv3",
         [](sim::StandardInstrument& i) { i.SetStringGroup(44500, Strings(21)); }, notCompatible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row places its own instrument at address 9.
        auto instrument = Place(c.type, 9);
        c.change(*instrument);
        CMivSetup model(comm);
        // A refused Init returns 0 and puts the caller's prefix in front of the message.
        EXPECT_EQ(model.Init(9, "Backup: ", kNoOwner), 0);
        // The address stays 0 after a refused Init.
        EXPECT_EQ(model.GetAddress(), 0);
        ASSERT_EQ(prompter.Prompts().size(), 1U);
        EXPECT_EQ(prompter.Prompts()[0].text, std::string("Backup: ") + c.message);
        EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
        // Empties the prompt log, so the next row counts only its own prompt.
        prompter.Clear();
    }
    // The largest set-up the model holds is taken.
    auto miv = PlaceMiv();
    // 20 specials and 20 strings are the largest groups; Init must accept them.
    miv->SetSpecialGroup(338, Specials(20));
    miv->SetStringGroup(44500, Strings(20));
    CMivSetup model(comm);
    EXPECT_EQ(model.Init(kAddress, "", kNoOwner), 1);
}

TEST_F(MivSetupTest, ClearedModelShows999) {
    const CMivSetup model(comm);
    for (int slot = 0; slot < kMivSlotCount; ++slot) {
        const std::string text = model.GetValueText(slot);
        EXPECT_TRUE(text.find("999") != std::string::npos || text == "??????????")
            << slot << ": " << text;
        EXPECT_EQ(model.GetValue(slot), 999.0F);
    }
    for (int slot = 0; slot < kMivBatchSlotCount; ++slot) {
        const std::string text = model.GetValueText({SlotGroup::Batch, slot});
        EXPECT_TRUE(text.find("999") != std::string::npos || text == "??????????")
            << slot << ": " << text;
        EXPECT_EQ(model.GetValue({SlotGroup::Batch, slot}), 999.0F);
    }
    // Operator codes show four digits with leading zeros, so 999 becomes "0999".
    EXPECT_EQ(model.GetValueText(miv_slot::kOperatorCode), "0999");
    EXPECT_EQ(model.GetValueText(miv_slot::kLanguage), "??????????");
    // Filter time has no decimals.
    EXPECT_EQ(model.GetValueText(miv_slot::kFilterTime), "999");
    // Strings start empty.
    EXPECT_EQ(model.GetValueText({SlotGroup::String, 0}), "");
}

// How the main table shows its values and units. Expected texts from the MIV table, the level,
// analogue output and flow-rate rules, and the string table.
TEST_F(MivSetupTest, MainTableKindsAndUnitsFollowTheirSources) {
    // values are applied after the delivered set-up, so a row changes only what it names.
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> values;
        int slot;
        const char* text;
        const char* unit;
    };
    const int level1 = miv_slot::LevelHysteresis(1);
    const int level2 = miv_slot::LevelHysteresis(2);
    const int level3 = miv_slot::LevelHysteresis(3);
    const int l1 = miv_slot::LevelSource(1);
    const int l2 = miv_slot::LevelSource(2);
    const int l3 = miv_slot::LevelSource(3);
    const int range1 = miv_slot::kAnalogue1 + miv_slot::kAnalogueRangeLow;
    const int range2 = miv_slot::kAnalogue2 + miv_slot::kAnalogueRangeHigh;
    const int source1 = miv_slot::kAnalogue1;
    const int source2 = miv_slot::kAnalogue2;
    const int unit = miv_slot::kMeasurementUnit;
    const int flowUnit = miv_slot::kFlowRateUnit;
    const Case cases[] = {
        {"unit kg", {}, miv_slot::kCapacity, "300.00", "kg"},
        {"unit pls", {{unit, 21}}, miv_slot::kCapacity, "300.00", "pls"},
        {"unit special", {{unit, 22}}, miv_slot::kCapacity, "300.00", ""},
        {"unit beyond", {{unit, 23}}, miv_slot::kCapacity, "300.00", "???"},
        {"unit none", {{unit, 0}}, miv_slot::kCapacity, "300.00", ""},
        {"zero offset: one more decimal", {{56, 1.5F}}, 56, "1.500", "kg"},
        {"filter time in ms", {{19, 200}}, 19, "200", "ms"},
        {"zero-tracking rate", {{29, 0.5F}}, 29, "0.50", "/min"},
        {"operator code of one digit", {{11, 5}}, 11, "0005", ""},
        {"set-up code", {{13, 12}}, 13, "0012", ""},
        {"level 1 by net weight", {}, level1, "0.50", "kg"},
        {"level 1 by flow rate", {{l1, 4}}, level1, "0.5", "kg/h"},
        {"level 1 by abs. flow rate", {{l1, 8}}, level1, "0.5", "kg/h"},
        {"level 1 special: free format", {{l1, 9}, {level1, 0.000123456F}}, level1, "0.00012", ""},
        {"level 1 not in use", {{l1, 0}}, level1, "0.50", ""},
        {"level 1 source beyond its texts", {{l1, 10}}, level1, "0.50", "???"},
        {"offset level 1 by flow rate", {{l3, 10}, {l1, 4}}, level3, "0.5", "kg/h"},
        {"offset level 1 by special",
         {{l3, 10}, {l1, 9}, {level3, 12.3456789F}},
         level3,
         "12.3457",
         ""},
        {"offset level 1 by gross weight", {{l3, 10}, {l1, 2}}, level3, "0.50", "kg"},
        {"offset level 1 not in use", {{l3, 10}, {l1, 0}}, level3, "0.50", ""},
        {"level 2 source beyond", {{l2, 11}}, level2, "0.50", "???"},
        {"level 2 negative source", {{l2, -1}}, level2, "0.50", "???"},
        {"flow rate resolution 1", {{l1, 4}, {156, 9}, {level1, 2}}, level1, "2", "kg/h"},
        {"flow rate /s after kg", {{l1, 4}, {flowUnit, 0}}, level1, "0.5", "kg/s"},
        {"flow rate /s without daN", {{l1, 4}, {flowUnit, 0}, {unit, 19}}, level1, "0.5", "/s"},
        {"flow rate /h without daN", {{l1, 4}, {flowUnit, 2}, {unit, 19}}, level1, "0.5", "/h"},
        {"flow rate /min never after", {{l1, 4}, {flowUnit, 1}}, level1, "0.5", "/min"},
        {"flow rate */min", {{l1, 4}, {flowUnit, 3}}, level1, "0.5", "*/min"},
        {"flow rate */h", {{l1, 4}, {flowUnit, 4}}, level1, "0.5", "*/h"},
        {"flow rate unit special", {{l1, 4}, {flowUnit, 5}}, level1, "0.5", ""},
        {"flow rate unit beyond", {{l1, 4}, {flowUnit, 6}}, level1, "0.5", ""},
        {"analogue 1 by weight", {{source1, 1}}, range1, "0.00", "kg"},
        {"analogue 1 by flow rate", {{source1, 4}}, range1, "0.0", "kg/h"},
        {"analogue 1 special", {{source1, 5}, {range1, 2.5F}}, range1, "2.50000", ""},
        {"analogue 1 not in use", {{source1, 0}}, range1, "0.00", ""},
        {"analogue 1 source beyond", {{source1, 6}}, range1, "0.00", "???"},
        {"analogue 2 follows its own source", {{source1, 4}, {source2, 2}}, range2, "300.00", "kg"},
        {"conversion factor: six digits", {{33, 0.000123456F}}, 33, "0.00012", ""},
        {"rated load: six digits", {{35, 1234.5678F}}, 35, "1234.57", ""},
        {"COM2 has twelve baud rates", {{62, 11}}, 62, "(MIV COM2 baud rate choice 11)", ""},
        {"COM1 has ten", {{59, 11}}, 59, "??????????", ""},
        {"choice truncated", {{14, 2.9F}}, 14, "kg", "kg"},
        {"choice negative", {{14, -1}}, 14, "??????????", "???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model per row, so no row leaks values into the next.
        CMivSetup model(comm);
        // A delivered MIV: kg, resolution 0.01, capacity 300, levels by net weight with
        // hysteresis 0.5, flow rate in /h with resolution 0.1, analogue output 2 up to 300.
        const std::pair<int, float> delivered[] = {{unit, 2},   {15, 3},       {16, 300},
                                                   {156, 6},    {flowUnit, 2}, {source1, 1},
                                                   {range1, 0}, {source2, 1},  {range2, 300}};
        // Slot 15 is the resolution choice (3 = 0.01) and slot 16 the capacity; 156 is the
        // flow-rate resolution (6 = 0.1, hence "0.5").
        for (const auto& [slot, value] : delivered)
            model.SetValue(slot, value);
        // Every level uses source 1 (net weight) with hysteresis 0.5.
        for (int n = 1; n <= reg::miv::kLevelCount; ++n) {
            model.SetValue(miv_slot::LevelSource(n), 1);
            model.SetValue(miv_slot::LevelHysteresis(n), 0.5F);
        }
        for (const auto& [slot, value] : c.values)
            model.SetValue(slot, value);
        EXPECT_EQ(model.GetValueText(c.slot), c.text);
        // For the measurement-unit slot itself, the displayed unit is compared; for other slots,
        // the slot's own unit.
        const std::string shownUnit =
            c.slot == unit ? model.GetDisplayedUnit() : model.GetUnit(c.slot);
        EXPECT_EQ(shownUnit, c.unit);
    }
}

TEST_F(MivSetupTest, FreeFormatDecimalsAreThoseShown) {
    CMivSetup model(comm);
    // Shown as "0.00012", so five decimals.
    model.SetValue(33, 0.000123456F);
    EXPECT_EQ(model.GetDecimals(33), 5);
    // Six digits before the point leave no decimals.
    model.SetValue(33, 123456.0F);
    EXPECT_EQ(model.GetDecimals(33), 0);
    EXPECT_EQ(model.GetValueText(33), "123456");
    // Flow-rate resolution choice 4 gives two decimals.
    model.SetValue(miv_slot::kFlowRateResolution, 4);
    EXPECT_EQ(model.GetFlowRateDecimals(), 2);
}

// The batch table: labels with the activity in front, and the fine and inflight values that
// follow the activity's own decimals and unit while it is pulse batching.
TEST_F(MivSetupTest, BatchTableLabelsDecimalsAndUnits) {
    CMivSetup model(comm);
    // Each activity takes 25 batch slots.
    EXPECT_EQ(model.GetActivityLength(), 25);
    // Slots 0–3 are shared by all activities and get no activity prefix.
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, 3}, true), "Batch end mode:");
    // With the second argument true, an activity's label begins with its number, so slot 4 is "1:"
    // and slot 29 is "2:".
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, 4}, true), "1:Activity type:");
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, 4}), "Activity type:");
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, 28}, true), "1:Scale factor:");
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, 29}, true), "2:Activity type:");
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, 153}, true), "6:Scale factor:");
    EXPECT_EQ(model.GetLabel({SlotGroup::Batch, miv_batch::Slot(4, 18)}, true), "4:On during halt");

    struct Case {
        const char* what;
        int activity;
        std::vector<std::pair<int, float>> values; // activity position, value
        int position;
        std::string text;
        const char* unit;
    };
    using namespace miv_batch;
    // A weighing activity follows the main resolution and unit (0.01, kg); pulse batching (type
    // 10) uses the activity's own 3 decimals and unit 21, "pls"; type 11 is treated as weighing.
    const Case cases[] = {
        {"weighing activity", 2, {{kActivityType, 1}}, kFineValue, "12.50", "kg"},
        {"pulse batching", 2, {{kActivityType, 10}}, kFineValue, "12.500", "pls"},
        {"pulse batching inflight", 6, {{kActivityType, 10}}, kInflightValue, "12.500", "pls"},
        {"pulse unit none", 2, {{kActivityType, 10}, {kUnit, 0}}, kFineValue, "12.500", ""},
        {"pulse unit special", 2, {{kActivityType, 10}, {kUnit, 22}}, kFineValue, "12.500", ""},
        {"pulse unit beyond", 2, {{kActivityType, 10}, {kUnit, 23}}, kFineValue, "12.500", "???"},
        {"pulse one decimal",
         2,
         {{kActivityType, 10}, {kNoOfDecimals, 1}},
         kFineValue,
         "12.5",
         "pls"},
        {"activity type beyond", 2, {{kActivityType, 11}}, kFineValue, "12.50", "kg"},
        {"tolerance in %", 1, {{7, 1.5F}}, 7, "1.50", "%"},
        {"low level", 1, {{kLowLevel, 20}}, kLowLevel, "20.00", "kg"},
        {"activity type choice", 1, {{kActivityType, 10}}, kActivityType, LoadString(15210), ""},
        {"no of decimals past its texts", 1, {{kNoOfDecimals, 4}}, kNoOfDecimals, "??????????", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMivSetup m(comm);
        // Main unit kg with resolution choice 3 (0.01), as in the delivered main table.
        m.SetValue(miv_slot::kMeasurementUnit, 2);
        m.SetValue(miv_slot::kResolution, 3);
        // Every activity alike: 12.5, 3 decimals of its own, unit pls.
        for (int k = 1; k <= kMivActivityCount; ++k) {
            // Type 0 everywhere, so only the row's own activity is pulse batching.
            m.SetValue({SlotGroup::Batch, Slot(k, kActivityType)}, 0);
            m.SetValue({SlotGroup::Batch, Slot(k, kFineValue)}, 12.5F);
            m.SetValue({SlotGroup::Batch, Slot(k, kInflightValue)}, 12.5F);
            m.SetValue({SlotGroup::Batch, Slot(k, kNoOfDecimals)}, 3);
            m.SetValue({SlotGroup::Batch, Slot(k, kUnit)}, 21);
        }
        // The row's values go to its own activity only.
        for (const auto& [position, value] : c.values)
            m.SetValue({SlotGroup::Batch, Slot(c.activity, position)}, value);
        EXPECT_EQ(m.GetValueText({SlotGroup::Batch, Slot(c.activity, c.position)}), c.text);
        EXPECT_EQ(m.GetUnit({SlotGroup::Batch, Slot(c.activity, c.position)}), c.unit);
    }
}

// The labels of the rows the pages will name (the texts of every family's tables are checked in
// setup_tables_test.cpp).
TEST(MivSetupTables, NamedSlotsCarryTheirLabels) {
    // The table is indexed by main slot; level 8's hysteresis slot carries level 8's label.
    EXPECT_EQ(LoadString(MivSetUpTable[miv_slot::LevelHysteresis(8)].labelId),
              "LEVEL 8, Hysteresis:");
    EXPECT_EQ(LoadString(MivSetUpTable[70].labelId), "COM4: Data format:");
    EXPECT_EQ(LoadString(MivSetUpTable[140].labelId), "Output 28 use:");
    EXPECT_EQ(LoadString(MivSetUpTable[154].labelId), "2: Filter constant:");
    EXPECT_EQ(LoadString(MivSetUpTable[158].labelId), "Derivation time:");
}

} // namespace
} // namespace pondix
