// The program's own master and instrument operations against the simulated line: what the
// simulator answers is what the readers of the system expect, and each planned fault reaches the
// master as the failure it stands for.
#include "comm/serial_comm.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_ops.h"
#include "sim/families.h"
#include "sim_line_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace pondix::sim {
namespace {

// Runs the program's own identification, state, command and float-write functions and the raw
// register read against simulated instruments, checking both the values and what the user is
// shown. Shown is true when any recorded prompt text contains the given part, so a refusal's
// reason can be checked without matching the whole box.
class SimWithMaster : public test::SimLineFixture {
protected:
    bool Shown(const std::string& text) const {
        const auto texts = prompter.Texts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& shown) {
            return shown.find(text) != std::string::npos;
        });
    }
};

TEST_F(SimWithMaster, EveryTypeIsIdentified) {
    struct Case {
        const char* type;
        int typeIndex;
    };
    const Case cases[] = {{"orv3", 1}, {"pel3", 2},  {"miv3", 3},   {"holm3", 4},
                          {"rix3", 5}, {"fena3", 6}, {"juv3", 7},   {"qel3", 8},
                          {"uxa3", 9}, {"zun3", 10}, {"orv5p", 11}, {"unknown", 0}};
    // Each type gets its own address counting from 1, so all twelve instruments share the bus and
    // every read must reach the right one.
    int address = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto instrument = bus.Add(address, MakeInstrument(c.type, address));
        CInstrumentInfo info;
        // Returns 1 even for the unknown type. That type's typeIndex is 0, so the serial and
        // set-up checks below are skipped for it.
        ASSERT_EQ(info.ReadFromInstrument(comm, address, kNoOwner), 1);
        EXPECT_EQ(info.typeIndex, c.typeIndex);
        EXPECT_EQ(ReadTypeIndex(comm, address, pondix::reg::kType, kNoOwner).typeIndex,
                  c.typeIndex);
        if (c.typeIndex != 0) {
            EXPECT_EQ(info.serialNumber, static_cast<float>(instrument->SerialNumber()));
            const bool hasSetup = instrument->Profile().normalSetupCount > 0;
            // With normal set-up the master must report 41000 as the first register and version 1;
            // without it, 0 for both.
            EXPECT_EQ(info.firstNormalSetUpReg, hasSetup ? 41000 : 0);
            EXPECT_EQ(info.numberOfNormalSetUp, instrument->Profile().normalSetupCount);
            EXPECT_EQ(info.setUpVersion, hasSetup ? 1 : 0);
        }
        EXPECT_EQ(ReadProgramText(comm, address, true, kNoOwner),
                  instrument->Profile().programText);
        ++address;
    }
    // Identification shows nothing to the user for any of the types.
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SimWithMaster, WaitingInstrumentIsStartedOnRequest) {
    auto orv = bus.Add(1, MakeWeighingInstrument("orv3", 1));
    // The queued Yes answers the start offer, so the read ends in the normal state on the master's
    // side and in the instrument alike.
    orv->SetState(state::kWaitForStart);
    prompter.ExpectQuestion(PromptAnswer::Yes);
    const StateResult result = ReadStateAndOfferStart(comm, 1, pondix::reg::kState, true, kNoOwner);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.state, state::kNormal);
    EXPECT_EQ(orv->State(), state::kNormal);

    // Started already: the command is refused, and the reason is shown.
    EXPECT_FALSE(SendCommand(comm, 1, kStartCommand, true, "", "", kNoOwner));
    EXPECT_TRUE(Shown("Instrument in wrong state (command can not be performed, err 100)"));
}

TEST_F(SimWithMaster, RefusalsAreExplainedFromTheCommandError) {
    auto orv = bus.Add(1, MakeWeighingInstrument("orv3", 1));
    auto zun = bus.Add(4, MakeWeighingInstrument("zun3", 4));
    zun->SetMotion(true);
    struct Case {
        const char* text;
        std::function<bool()> step;
    };
    // Each step is refused by the instrument and must leave a box naming its command error. 1500
    // and -900 lie outside the accepted entry range, 7 is not a choice for 41000, and the tare
    // comes while zun3 at 4 is in motion.
    const Case cases[] = {
        {"Overrange entry (Err. 101)",
         [&] { return WriteFloatValue(comm, 1, 40234, 1500.0F, 0, kNoOwner); }},
        {"Underrange entry (Err. 102)",
         [&] { return WriteFloatValue(comm, 4, 40236, -900.0F, 0, kNoOwner); }},
        {"Choice not available (Err. 106)",
         [&] { return WriteFloatValue(comm, 1, 41000, 7.0F, 0, kNoOwner); }},
        {"Unstable weight (Err. 120)",
         [&] { return SendCommand(comm, 4, command::kTare, true, "", "", kNoOwner); }},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so Shown only sees that case's boxes.
        prompter.Clear();
        EXPECT_FALSE(c.step()) << c.text;
        EXPECT_TRUE(Shown(c.text)) << c.text;
    }
    prompter.Clear();
    // An entry in range is accepted, lands as level 1 and shows nothing.
    EXPECT_TRUE(WriteFloatValue(comm, 1, 40234, 640.0F, 0, kNoOwner));
    EXPECT_EQ(orv->Level(1), 640.0F);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SimWithMaster, FaultsReachTheMasterAsTheirFailures) {
    bus.Add(1, MakeWeighingInstrument("orv3", 1));
    struct Case {
        const char* what;
        Fault fault;
        ModbusResult result;
    };
    const Case cases[] = {
        {"silence", Fault::Silence(), kNoResponse},
        {"reply after the receive timeout", Fault::Delay(1000), kNoResponse},
        {"reply a little late", Fault::Delay(100), kModbusOk},
        {"corrupt CRC", Fault::CorruptCrc(), kChecksumError},
        {"wrong address", Fault::WrongAddress(), kReceiveError},
        {"truncated", Fault::Truncate(3), kReceiveError},
        {"exception 2", Fault::Exception(2), kExceptionIllegalDataAddress},
        {"exception 9", Fault::Exception(9), kExceptionOther},
    };
    for (const auto& c : cases) {
        bus.InjectFault(c.fault);
        // Two slots for a one-register read: the second must stay 0xBEEF whatever the reply, so no
        // result writes past the count asked for.
        std::uint16_t values[2] = {0xBEEF, 0xBEEF};
        // No retries and not interactive: each fault gets exactly one attempt, and no question is
        // asked.
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, values),
                  c.result)
            << c.what;
        if (c.result == kModbusOk) {
            EXPECT_EQ(values[0], 2001) << c.what;
        }
        EXPECT_EQ(values[1], 0xBEEF) << c.what << ": never more than asked for";
    }
    // A retry gets past a single lost reply.
    bus.InjectFault(Fault::Silence());
    std::uint16_t type = 0;
    // One retry: the first attempt meets the planned silence, and the second gets the reply.
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{1, 0, false, kNoOwner}, &type), kModbusOk);
    EXPECT_EQ(type, 2001);
}

} // namespace
} // namespace pondix::sim
