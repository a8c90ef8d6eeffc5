// The set-up register model and the remote set-up protocol against the simulated line: how the
// set-up is read (requests and their sizes), how every kind of slot is shown, which instruments
// the ORV model refuses, and which commands enter and leave remote set-up mode.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "memory_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"
#include "setup/miv_setup.h"
#include "setup/orv_setup.h"
#include "setup/setup_session.h"
#include "setup/zun_setup.h"
#include "sim/families.h"
#include "sim_line_fixture.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pondix {
namespace {

using Reads = std::vector<std::pair<int, int>>; // first register, register count

class SetUpModelTest : public test::SimLineFixture {
protected:
    // Adds a simulated instrument of the named family at that bus address and returns it, so the
    // test can shape its set-up and inspect its request log.
    std::shared_ptr<sim::StandardInstrument> Place(const char* type, int address) {
        return bus.Add(address, sim::MakeInstrument(type, address));
    }
    // Turns the instrument's read log into (first register, count) pairs in request order,
    // comparable with a Reads literal.
    static Reads ReadsOf(const sim::Instrument& instrument) {
        Reads reads;
        for (const auto& read : instrument.Reads())
            reads.emplace_back(read.reg, read.count);
        return reads;
    }
    // Lists the coil numbers the instrument saw written, in order.
    static std::vector<int> CoilsOf(const sim::Instrument& instrument) {
        std::vector<int> coils;
        for (const auto& coil : instrument.CoilWrites())
            coils.push_back(coil.coil);
        return coils;
    }
    // Builds count parameters named "Special k" in kg with one decimal, value k and range 0 to
    // 100; with Specials(10) the last is "Special 9", shown as "9.0".
    static std::vector<sim::SpecialParameter> Specials(int count) {
        std::vector<sim::SpecialParameter> specials;
        for (int k = 0; k < count; ++k)
            specials.push_back(
                {"Special " + std::to_string(k), "kg", 1, static_cast<float>(k), 0.0F, 100.0F});
        return specials;
    }
};

// A model that was never initialised or read: address 0, and every slot holds the cleared value,
// shown by its kind.
TEST_F(SetUpModelTest, ClearedSlotsShowTheClearedValue) {
    const COrvSetup model(comm);
    EXPECT_EQ(model.GetAddress(), 0);
    EXPECT_EQ(model.GetValue(25), 9999999.0F);
    EXPECT_EQ(model.GetValueText(25), "9999999") << "instrument address, kind 0";
    EXPECT_EQ(model.GetValueText(14), "9999999") << "password";
    EXPECT_EQ(model.GetValueText(0), "??????????") << "a choice";
    EXPECT_EQ(model.GetValueText(28), "??????????") << "resolution";
    EXPECT_EQ(model.GetValueText(29), "9999999") << "capacity: weight decimals 0";
    EXPECT_EQ(model.GetLabel(0), "Level 1 source:");
    EXPECT_EQ(model.GetLabel(50), "") << "a slot without a parameter";
    EXPECT_EQ(model.GetLabel(66), "") << "a special slot before its text is read";
}

// The full read of an ORV with 46 normal and 10 special parameters: the figure a backup pays.
TEST_F(SetUpModelTest, FullOrvReadTakesTwoRequestsAndOnePerSpecialText) {
    auto orv = Place("orv3", 5);
    // Offset 132 puts the special group at 41000 + 132 = 41132; ten specials of one float each
    // need 20 registers, while the 46 normal floats need 92 registers from 41000.
    orv->SetSpecialGroup(132, Specials(10));
    COrvSetup model(comm);
    ASSERT_EQ(model.Init(5, "", kNoOwner), 1);
    EXPECT_EQ(model.GetAddress(), 5);
    // Clearing the log keeps Init's own requests out of the comparison.
    orv->ClearLog();

    // With the first argument false no texts are requested, so only the normal and the special
    // group are read.
    ASSERT_EQ(model.ReadSetup(false, true, kNoOwner), 1);
    EXPECT_EQ(ReadsOf(*orv), (Reads{{41000, 92}, {41132, 20}}));
    orv->ClearLog();

    ASSERT_EQ(model.ReadSetup(true, true, kNoOwner), 1);
    Reads expected{{41000, 92}, {41132, 20}};
    for (int k = 0; k < 10; ++k)
        expected.emplace_back(41132 + 1000 + 2 * k, 16);
    EXPECT_EQ(ReadsOf(*orv), expected);
    // Slot 75 is the tenth special, counting from the first special slot 66.
    EXPECT_EQ(model.GetLabel(75), "Special 9");
    EXPECT_EQ(model.GetUnit(75), "kg");
    EXPECT_EQ(model.GetValueText(75), "9.0");
    EXPECT_EQ(model.GetValueText(25), "5") << "the instrument's own address parameter";
    // A read that succeeds raises no prompt at all.
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SetUpModelTest, NoSpecialsMeansNoSpecialAndNoTextRequest) {
    auto orv = Place("orv5p", 2);
    COrvSetup model(comm);
    ASSERT_EQ(model.Init(2, "", kNoOwner), 1);
    // The simulated ORV 5P announces no special parameters, so the special group has no request
    // and no text blocks.
    ASSERT_EQ(model.GetSpecialCount(), 0);
    orv->ClearLog();
    ASSERT_EQ(model.ReadSetup(true, true, kNoOwner), 1);
    EXPECT_EQ(ReadsOf(*orv), (Reads{{41000, 92}}));
    // Slot 66, the first special slot, is never filled and keeps the cleared value.
    EXPECT_EQ(model.GetValue(66), 9999999.0F);
}

// The special texts as the instrument describes them (the simulated ORV 3's first special
// parameter is Flow in t/h with one decimal), and the special slots' register: the one the value
// was read from, wherever the special group lies.
TEST_F(SetUpModelTest, SpecialSlotsTakeTheirTextsAndRegisterFromTheSpecialGroup) {
    auto orv = Place("orv3", 1);
    // Group offset 400 places the two specials at 41400 and 41402, away from the 132 used above.
    orv->SetSpecialGroup(400, {{"Flow", "t/h", 1, 12.5F, 0.0F, 100.0F},
                               {"Filter time", "ms", 0, 200.0F, 0.0F, 1000.0F}});
    COrvSetup model(comm);
    ASSERT_EQ(model.Init(1, "", kNoOwner), 1);
    ASSERT_EQ(model.ReadSetup(true, true, kNoOwner), 1);
    EXPECT_EQ(model.GetLabel(66), "Flow");
    EXPECT_EQ(model.GetUnit(66), "t/h");
    EXPECT_EQ(model.GetDecimals(66), 1);
    EXPECT_EQ(model.GetValueText(66), "12.5");
    EXPECT_EQ(model.GetValueText(67), "200");
    EXPECT_EQ(model.GetSlotRegister(66), 41400);
    EXPECT_EQ(model.GetSlotRegister(67), 41402);
    // A normal slot's register is 41000 plus two per slot: slot 25 gives 41050.
    EXPECT_EQ(model.GetSlotRegister(25), 41050);
}

TEST_F(SetUpModelTest, TextBlockWithoutZeroByteEndsAtItsLastByte) {
    // Each register 0x4142 holds 'A' in its high byte and 'B' in its low byte, so the block reads
    // as "ABAB…".
    std::uint16_t block[kSpecialTextRegisters];
    for (auto& r : block)
        r = 0x4142; // "AB"
    const SpecialParamText text = UnpackSpecialText(block);
    std::string ab;
    for (int i = 0; i < 16; ++i)
        ab += "AB";
    // With no zero byte anywhere, the label runs to the end of the block (32 characters), the unit
    // runs from byte 18 to the end (14 characters), and decimals is the raw register value.
    EXPECT_EQ(text.label, ab);
    EXPECT_EQ(text.unit, ab.substr(18));
    EXPECT_EQ(text.decimals, 0x4142);
}

// A large normal group (other families) in chunks of at most 50 floats.
TEST_F(SetUpModelTest, LargeNormalGroupIsReadInChunksOfFifty) {
    // A one-entry table is enough, since only the splitting of the normal group is checked.
    static const SetUpParamDescr kTable[] = {{0, 0, 0, 0, 0}};
    static const SetUpFamily kLarge{.table = kTable,
                                    .slotCount = 140,
                                    .firstSpecialSlot = 130,
                                    .specialTextCount = 10,
                                    .clearedValue = 999.0F,
                                    .typeIndices = {kTypeMiv3},
                                    .wrongTypeMessageId = 10670,
                                    .setUpVersion = 1,
                                    .maxNormalCount = 130,
                                    .maxSpecialCount = 10,
                                    .resolutionSlot = 15,
                                    .measurementUnitSlot = 14,
                                    .unitTextBase = 14020,
                                    .unitTextCount = 22,
                                    .displayedUnitCode = 19020,
                                    .noUnitCode = 19100,
                                    .dependentUnits = {},
                                    .dependentDecimals = {},
                                    .passwordSlots = {}};
    auto miv = Place("miv3", 3);
    // 120 floats are 240 registers; at 50 floats (100 registers) per request that makes 41000 and
    // 41100 with 100 each, then 41200 with the remaining 40.
    miv->AnnounceSetup(1.0F, 120); // 120 normal parameters, no special ones
    // An empty special group adds no special request and no text requests.
    miv->SetSpecialGroup(338, {});
    CSetUpModel model(comm, kLarge);
    ASSERT_EQ(model.Init(3, "", kNoOwner), 1);
    miv->ClearLog();
    ASSERT_EQ(model.ReadSetup(true, true, kNoOwner), 1);
    EXPECT_EQ(ReadsOf(*miv), (Reads{{41000, 100}, {41100, 100}, {41200, 40}}));
    // Slots 0 to 119 are read; slot 120 lies past them and keeps the family's cleared value 999.
    EXPECT_EQ(model.GetValue(120), 999.0F) << "beyond the group: still cleared";
}

// How every kind and unit code shows; expected texts from the ORV table and the string table.
TEST_F(SetUpModelTest, KindsAndUnitCodesFormatByTheirRules) {
    // Each case sets some slots on top of a delivered ORV, then checks the text and unit of one
    // slot.
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> values;
        int slot;
        const char* text;
        const char* unit;
    };
    // Resolution codes set the weight decimals: the delivered 6 gives one (capacity "1000.0"), 4
    // gives two, 0 gives three, 8 gives one and 9 none. The zero offset shows one decimal more
    // than the weight, so code 4 gives "1.500". The password is padded to four digits, and choices
    // truncate 2.9 to the index 2.
    const Case cases[] = {
        {"level 1 source not in use", {{0, 0}}, 1, "500", ""},
        {"level 1 source input signal", {{0, 1}}, 1, "500.0000", "mV/V"},
        {"level 1 source weight", {{0, 2}, {28, 4}, {27, 2}}, 2, "1.00", "kg"},
        {"level 1 source special", {{0, 3}}, 1, "500", ""},
        {"level 1 source beyond", {{0, 4}}, 1, "500", "???"},
        {"level 2 follows its own source", {{0, 2}, {4, 1}}, 5, "800.0000", "mV/V"},
        {"resolution 0.02: capacity", {{28, 4}, {29, 3000}}, 29, "3000.00", "kg"},
        {"resolution 0.02: zero offset one more", {{28, 4}, {45, 1.5F}}, 45, "1.500", "kg"},
        {"resolution 0.001", {{28, 0}, {29, 3}}, 29, "3.000", "kg"},
        {"resolution 0.5", {{28, 8}, {29, 3}}, 29, "3.0", "kg"},
        {"resolution 1", {{28, 9}, {29, 3}}, 29, "3", "kg"},
        {"fixed output 10 V", {{15, 7}, {18, 2}}, 18, "2.000", "V"},
        {"fixed output 20 mA", {{15, 6}}, 18, "0.000", "mA"},
        {"0 - 10 V output: no forced unit", {{15, 5}}, 18, "0.000", ""},
        {"analogue type beyond", {{15, 9}}, 18, "0.000", "???"},
        {"unit none", {{27, 0}}, 29, "1000.0", ""},
        {"unit special", {{27, 20}}, 29, "1000.0", ""},
        {"unit beyond", {{27, 21}}, 29, "1000.0", "???"},
        {"unit daN", {{27, 19}}, 29, "1000.0", "daN"},
        {"password of one digit", {{14, 5}}, 14, "0005", ""},
        {"password of five digits", {{14, 12345}}, 14, "12345", ""},
        {"choice truncated", {{8, 2.9F}}, 8, "Deutsch", ""},
        {"choice beyond its texts", {{8, 5}}, 8, "??????????", ""},
        {"choice negative", {{8, -1}}, 8, "??????????", ""},
        {"five decimals", {{33, 1}}, 33, "1.00000", ""},
        {"rated output in mV/V", {{36, 2}}, 36, "2.00000", "mV/V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COrvSetup model(comm);
        // A delivered ORV: levels 500 and 800 by weight, kg, resolution 0.1.
        const std::pair<int, float> delivered[] = {{0, 2},   {1, 500}, {2, 1},    {4, 2},
                                                   {5, 800}, {14, 0},  {15, 3},   {18, 0},
                                                   {27, 2},  {28, 6},  {29, 1000}};
        // Delivered values go first and the case's values after, so a case changes only the slots
        // it names.
        for (const auto& [slot, value] : delivered)
            model.SetValue(slot, value);
        for (const auto& [slot, value] : c.values)
            model.SetValue(slot, value);
        EXPECT_EQ(model.GetValueText(c.slot), c.text);
        EXPECT_EQ(model.GetUnit(c.slot), c.unit);
    }
}

TEST_F(SetUpModelTest, InitRefusesWhatTheOrvModelCannotHold) {
    struct Case {
        const char* what;
        const char* type;
        float version;
        int normalCount;
        const char* message;
    };
    // Rows one and two exceed what the ORV table holds: set-up version 2, or one normal parameter
    // past 46. The others are different families, and each gets its own message.
    const Case cases[] = {
        {"ORV 5P of set-up version 2", "orv5p", 2.0F, 46,
         "Connected instrument is not compatible with this version of Pondix"},
        {"47 normal parameters", "orv3", 1.0F, 47,
         "Connected instrument is not compatible with this version of Pondix"},
        {"an MIV", "miv3", 1.0F, 120, "Connected instrument is NOT an ORV 3"},
        {"a ZUN", "zun3", 1.0F, 53, "Connected instrument is NOT an ORV 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto instrument = Place(c.type, 9);
        instrument->AnnounceSetup(c.version, c.normalCount);
        COrvSetup model(comm);
        // The caller's prefix is put before the message, as in "Restore: " plus the refusal text.
        EXPECT_EQ(model.Init(9, "Restore: ", kNoOwner), 0);
        // A refused Init leaves the model at address 0, as if never connected.
        EXPECT_EQ(model.GetAddress(), 0);
        ASSERT_EQ(prompter.Prompts().size(), 1U);
        EXPECT_EQ(prompter.Prompts()[0].text, std::string("Restore: ") + c.message);
        EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
        // Clearing after each case lets the next one expect exactly one prompt.
        prompter.Clear();
    }
    // Nobody answers: the line's failure, then the model's.
    COrvSetup model(comm);
    // Address 77 has no instrument; the line first asks Retry or Cancel, and Cancel ends the
    // attempt.
    prompter.ExpectQuestion(PromptAnswer::Cancel); // Retry/Cancel of the silent line
    EXPECT_EQ(model.Init(77, "", kNoOwner), 0);
    ASSERT_FALSE(prompter.Texts().empty());
    // The model's own message comes after the line's, so it is the last text.
    EXPECT_EQ(prompter.Texts().back(), "Communication error !");
}

TEST_F(SetUpModelTest, StatesThatAllowShowingAndEditing) {
    // state, show, edit
    const int table[][3] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 0}, {4, 1, 1},
                            {5, 0, 0}, {6, 1, 1}, {7, 0, 0}, {8, 0, 0}, {99, 0, 0}};
    for (const auto& row : table) {
        const auto state = static_cast<std::uint16_t>(row[0]);
        EXPECT_EQ(SetUpStateAllowed(state, false), row[1] != 0) << "show, state " << row[0];
        EXPECT_EQ(SetUpStateAllowed(state, true), row[2] != 0) << "edit, state " << row[0];
    }
}

// Coil 100 taken, then the first read fails: the instrument is told to leave remote set-up mode.
TEST_F(SetUpModelTest, FailedFirstReadInEditModeLeavesRemoteSetUp) {
    auto orv = Place("orv3", 1);
    // Every read of the normal group's first register is answered with a slave device failure.
    orv->RefuseReads(41000, sim::kSlaveDeviceFailure);
    COrvSetup model(comm);
    EXPECT_FALSE(OpenSetUpSession(model, comm, 1, true, kNoOwner));
    // Exactly two coil writes reach the instrument: 100 on entering and 103 after the read fails,
    // with nothing in between.
    EXPECT_EQ(CoilsOf(*orv), (std::vector<int>{100, 103}));
    EXPECT_FALSE(orv->InRemoteSetup());
    // Leaving remote set-up adds no prompt of its own.
    EXPECT_EQ(prompter.Prompts().size(), 1U) << "the read's failure only";
}

// The simulator's remote set-up: a working copy that a save keeps and an exit drops, refusals
// 130 and 131, and values out of range refused with their command error.
TEST_F(SetUpModelTest, RemoteSetUpKeepsOrDropsTheWorkingCopy) {
    auto orv = Place("orv3", 1);
    // The address parameter's register: two registers per float slot from 41000.
    const int address = 41000 + 2 * orv_slot::kInstrumentAddress;
    COrvSetup model(comm);
    ASSERT_TRUE(OpenSetUpSession(model, comm, 1, true, kNoOwner));
    EXPECT_TRUE(orv->InRemoteSetup());
    EXPECT_TRUE(WriteFloatValue(comm, 1, address, 17.0F, 0, kNoOwner));
    // 248 lies outside the address range, so the write fails and the simulator records an
    // over-range command error.
    EXPECT_FALSE(WriteFloatValue(comm, 1, address, 248.0F, 0, kNoOwner));
    EXPECT_EQ(orv->CommandError(), sim::command_error::kOverRange);
    // Leaving asks for confirmation; answering Yes lets the cancel go through.
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_TRUE(LeaveSetUpWithCancel(comm, 1, true, kNoOwner));
    // The register again holds 1, the instrument's own address, so the 17 from the working copy
    // was dropped.
    EXPECT_EQ(orv->Float(address), 1.0F) << "dropped";

    ASSERT_TRUE(OpenSetUpSession(model, comm, 1, true, kNoOwner));
    EXPECT_TRUE(WriteFloatValue(comm, 1, address, 17.0F, 0, kNoOwner));
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_TRUE(LeaveSetUpWithOk(comm, 1, true, kNoOwner));
    EXPECT_EQ(orv->Float(address), 17.0F) << "saved";
    // After saving, the instrument is back in its normal state.
    EXPECT_EQ(orv->State(), sim::state::kNormal);

    prompter.Clear();
    // The instrument is no longer in remote set-up, so save-and-exit is refused. Entering is then
    // refused because the instrument sits in local set-up.
    EXPECT_FALSE(SendCommand(comm, 1, kSaveAndExitSetUpCommand, true, "", "", kNoOwner));
    orv->SetState(sim::state::kLocalSetup);
    EXPECT_FALSE(SendCommand(comm, 1, kEnterRemoteSetUpCommand, true, "", "", kNoOwner));
    // The two refusal texts appear in the order the commands were sent.
    EXPECT_EQ(prompter.Texts(),
              (std::vector<std::string>{LoadString(10331), LoadString(str::kRemoteSetUpRefused)}));
}

// SlotAt is the inverse of GetSlotRegister over every group each family's simulated instrument
// announces: each slot's first register names that slot, any other register of a group and the
// register after a group's last slot name none.
TEST_F(SetUpModelTest, SlotAtFindsTheSlotOfEveryGroupsRegisters) {
    Place("orv3", 1);
    Place("zun3", 2);
    Place("miv3", 3);
    COrvSetup orv(comm);
    CZunSetup zun(comm);
    CMivSetup miv(comm);
    // Each family's model is paired with its own instrument's address.
    const std::pair<CSetUpModel*, int> models[] = {{&orv, 1}, {&zun, 2}, {&miv, 3}};
    for (const auto& [model, address] : models) {
        SCOPED_TRACE("address " + std::to_string(address));
        ASSERT_TRUE(model->Init(address, "", kNoOwner));
        // Value slots are one float (two registers); string slots span kStringRegisters registers
        // each.
        const struct {
            SlotGroup group;
            int first; // the key of the group's first slot
            int count; // slots the instrument has
            int width; // registers per slot
        } groups[] = {
            {SlotGroup::Value, 0, model->GetNormalCount(), 2},
            {SlotGroup::Value, model->GetFirstSpecialSlot(), model->GetSpecialCount(), 2},
            {SlotGroup::Batch, 0, model->GetBatchCount(), 2},
            {SlotGroup::String, 0, model->GetStringCount(), kStringRegisters},
        };
        int keys = 0;
        for (const auto& group : groups) {
            for (int k = 0; k < group.count; ++k) {
                const SlotKey key{group.group, group.first + k};
                const int reg = model->GetSlotRegister(key);
                // A slot's first register maps back to exactly that key.
                EXPECT_EQ(model->SlotAt(reg), std::optional<SlotKey>(key)) << reg;
                // Registers inside a slot, past its first, belong to no key.
                for (int inside = 1; inside < group.width; ++inside)
                    EXPECT_EQ(model->SlotAt(reg + inside), std::nullopt) << reg + inside;
                ++keys;
            }
            // The register after a group's last slot may begin a slot of another group, so it
            // passes either as no slot or as a slot that starts there.
            if (group.count > 0) {
                const int after =
                    model->GetSlotRegister({group.group, group.first + group.count - 1}) +
                    group.width;
                const std::optional<SlotKey> next = model->SlotAt(after);
                EXPECT_TRUE(!next || model->GetSlotRegister(*next) == after) << after;
            }
        }
        // At least one slot was checked for each model, so an empty loop cannot pass unnoticed.
        EXPECT_GT(keys, 0);
    }
    // Non-zero MIV counts make sure the batch and string loops above actually ran.
    EXPECT_GT(miv.GetBatchCount(), 0) << "the MIV's batch and string groups are covered";
    EXPECT_GT(miv.GetStringCount(), 0);
}

} // namespace
} // namespace pondix
