// Every way a reply can go wrong, planned on the simulated line and seen through the master: the
// result code, how many attempts went out, and every box the user is shown when the caller reports
// the failure the usual way.
#include "comm/serial_comm.h"
#include "sim_line_fixture.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix::sim {
namespace {

// Drives each row of a fault table through the simulated line and the master. For each row the
// faults are planned on the bus and the prompt answers queued on the prompter, then Run makes one
// master call and, on failure, reports it the way callers do. The loop checks the result code, the
// number of exchanges and busy waits against the row's attempt count, that the fault plan and the
// queued answers are used up, and each box's text, buttons, icon and caption. kUntouched fills the
// read target first, so a failed read can be seen to leave it alone.
constexpr std::uint16_t kUntouched = 0xBEEF;
constexpr std::uint16_t kFirstRegisterValue = 0x07D1; // 40001 of the bare instrument

// What the master is asked to do.
enum class Call { ReadOne, WriteOne, WriteTwo };

// One entry of a row's fault plan: the fault and how many replies it disturbs, one unless the row
// says more. Both go straight to InjectFault.
struct PlannedFault {
    Fault fault;
    int count = 1;
};

// A box the user sees: the Retry/Cancel question of an interactive transaction, or the error
// box of the caller's report; its text is the result text of the code.
struct Message {
    // True for a Retry/Cancel question, false for an Ok error box; the check loop turns this into
    // the expected buttons.
    bool question;
    ModbusResult code;
};
// Shorthand for a question about this code, so the table rows stay short.
Message Asked(ModbusResult code) {
    return {true, code};
}
// Shorthand for an Ok error box about this code.
Message Shown(ModbusResult code) {
    return {false, code};
}

// One case of the table. retries and interactive go into the Exchange of the call, and answers are
// queued in order for the Retry/Cancel questions. attempts is both the expected number of
// exchanges and of busy waits. messages lists every box in the order it appears and is empty when
// the call succeeds.
struct Row {
    const char* what;
    std::vector<PlannedFault> faults;
    Call call;
    int retries;
    bool interactive;
    std::vector<PromptAnswer> answers;
    ModbusResult result;
    int attempts;
    std::vector<Message> messages;
};

// One plain instrument at address 1, reached through the comm, bus, line, prompter and clock
// members of the base fixture.
class SimFaultTable : public test::SimLineFixture {
protected:
    // The base fixture's SetUp runs first. The instrument is then added at address 1, the slave
    // every call in Run addresses.
    void SetUp() override {
        test::SimLineFixture::SetUp();
        bus.Add(1, wire::PlainInstrument());
    }

    // The call, then the caller's report of a failure, as every part of the program does it.
    ModbusResult Run(const Row& row, std::uint16_t& value) {
        const OwnerHandle owner = kNoOwner;
        ModbusResult result = kModbusOk;
        // Values for WriteTwo at 40101. The table checks no register content after a write, only
        // the result and the attempts.
        const std::uint16_t two[] = {0x0102, 0x0304};
        switch (row.call) {
        case Call::ReadOne:
            // Reads one register at 40001 into value; on success the check loop expects
            // kFirstRegisterValue there.
            result = comm.ReadRegisters(1, 40001, 1,
                                        Exchange{row.retries, 0, row.interactive, owner}, &value);
            break;
        case Call::WriteOne:
            result = comm.WriteRegister(1, 40101, 0x0A0B,
                                        Exchange{row.retries, 0, row.interactive, owner});
            break;
        case Call::WriteTwo:
            result = comm.WriteRegisters(1, 40101, 2,
                                         Exchange{row.retries, 0, row.interactive, owner}, two);
            break;
        }
        // Both report functions run on every failure. The rows expect at most one box from the
        // pair: a plain comm failure gives one Ok box, an exception gives one Ok box, and an
        // interactive comm failure gives none, because its question was already asked during the
        // call.
        if (result != kModbusOk) {
            comm.ShowCommError(result, "", row.interactive, owner);
            comm.ShowExceptionError(result, "", owner);
        }
        return result;
    }
};

// Attempts follow retries: with 2 retries the silence row makes 1 + 2 = 3 attempts. Exceptions are
// not retried, even with 3 retries. The "Retry twice, then Cancel" row makes three rounds of 3
// attempts, 9 in all, with a question after each round. In "Retry into an exception" the first
// round uses the 3 silences, and the retry's first attempt meets the exception, so there are 4
// attempts. Delays of 1000 and 300 ms fall on either side of the 417 ms timeout.
TEST_F(SimFaultTable, EachFaultGivesItsResultAttemptsAndMessages) {
    const PromptAnswer retry = PromptAnswer::Retry;
    const PromptAnswer cancel = PromptAnswer::Cancel;
    // The receive timeout at 9600 baud is 417 ms for the first five bytes.
    const Row rows[] = {
        {"silence",
         {{Fault::Silence(), 3}},
         Call::ReadOne,
         2,
         false,
         {},
         kNoResponse,
         3,
         {Shown(kNoResponse)}},
        {"1 byte",
         {{Fault::Truncate(1)}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"2 bytes",
         {{Fault::Truncate(2)}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"3 bytes",
         {{Fault::Truncate(3)}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"4 bytes",
         {{Fault::Truncate(4)}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"reply cut in its second part",
         {{Fault::Truncate(6)}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"wrong slave, then the right one",
         {{Fault::WrongAddress()}},
         Call::ReadOne,
         1,
         false,
         {},
         kModbusOk,
         2,
         {}},
        {"wrong slave every time",
         {{Fault::WrongAddress(), 3}},
         Call::ReadOne,
         2,
         false,
         {},
         kReceiveError,
         3,
         {Shown(kReceiveError)}},
        {"bad CRC",
         {{Fault::CorruptCrc(), 2}},
         Call::ReadOne,
         1,
         false,
         {},
         kChecksumError,
         2,
         {Shown(kChecksumError)}},
        {"exception 2",
         {{Fault::Exception(2)}},
         Call::ReadOne,
         3,
         true,
         {},
         kExceptionIllegalDataAddress,
         1,
         {Shown(kExceptionIllegalDataAddress)}},
        {"exception 9",
         {{Fault::Exception(9)}},
         Call::ReadOne,
         3,
         true,
         {},
         kExceptionOther,
         1,
         {Shown(kExceptionOther)}},
        {"wrong byte count",
         {{Fault::WrongByteCount(2)}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"reply past the timeout, then a good one",
         {{Fault::Delay(1000)}},
         Call::ReadOne,
         1,
         false,
         {},
         kModbusOk,
         2,
         {}},
        {"reply a little late",
         {{Fault::Delay(300)}},
         Call::ReadOne,
         0,
         false,
         {},
         kModbusOk,
         1,
         {}},
        {"garbage as long as the reply",
         {{Fault::Garbage()}},
         Call::ReadOne,
         0,
         false,
         {},
         kChecksumError,
         1,
         {Shown(kChecksumError)}},
        {"short garbage",
         {{Fault::Garbage({0xFF, 0x00, 0xFF})}},
         Call::ReadOne,
         0,
         false,
         {},
         kReceiveError,
         1,
         {Shown(kReceiveError)}},
        {"garbage, then the reply",
         {{Fault::Garbage()}},
         Call::ReadOne,
         1,
         false,
         {},
         kModbusOk,
         2,
         {}},
        {"echo of a read",
         {{Fault::Echo()}},
         Call::ReadOne,
         0,
         false,
         {},
         kChecksumError,
         1,
         {Shown(kChecksumError)}},
        {"echo of a multiple write",
         {{Fault::Echo()}},
         Call::WriteTwo,
         0,
         false,
         {},
         kChecksumError,
         1,
         {Shown(kChecksumError)}},
        // A single write's reply is its request: the echo cannot be told from it.
        {"echo of a single write",
         {{Fault::Echo()}},
         Call::WriteOne,
         0,
         false,
         {},
         kModbusOk,
         1,
         {}},
        {"Retry twice, then Cancel",
         {{Fault::Silence(), 9}},
         Call::ReadOne,
         2,
         true,
         {retry, retry, cancel},
         kNoResponse,
         9,
         {Asked(kNoResponse), Asked(kNoResponse), Asked(kNoResponse)}},
        {"Retry into an exception",
         {{Fault::Silence(), 3}, {Fault::Exception(3)}},
         Call::ReadOne,
         2,
         true,
         {retry},
         kExceptionIllegalDataValue,
         4,
         {Asked(kNoResponse), Shown(kExceptionIllegalDataValue)}},
        {"no fault", {}, Call::ReadOne, 0, false, {}, kModbusOk, 1, {}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty fault plan, exchange log and prompt log. The busy waits
        // are not cleared, so their count is taken here and compared as a difference.
        bus.ClearFaults();
        line.ClearExchanges();
        prompter.Clear();
        const auto waitsBefore = clock.BusyWaits().size();
        // Faults are planned in row order; the "Retry into an exception" row depends on the three
        // silences being used before the exception.
        for (const auto& planned : row.faults)
            bus.InjectFault(planned.fault, planned.count);
        // Each question the master asks takes the next queued answer.
        for (const PromptAnswer answer : row.answers)
            prompter.ExpectQuestion(answer);

        // Reset for every row, so a value left by an earlier successful read cannot pass as this
        // row's.
        std::uint16_t value = kUntouched;
        EXPECT_EQ(Run(row, value), row.result);

        EXPECT_EQ(line.Exchanges().size(), static_cast<std::size_t>(row.attempts));
        // Every attempt keeps the inter-frame silence first.
        EXPECT_EQ(clock.BusyWaits().size() - waitsBefore, static_cast<std::size_t>(row.attempts));
        // A leftover count means the master stopped before it used every planned fault, or the row
        // planned more faults than it has attempts.
        EXPECT_EQ(bus.PendingFaults(), 0) << "the plan and the attempts disagree";
        EXPECT_EQ(prompter.UnansweredQuestions(), 0);
        // ASSERT rather than EXPECT, so the indexed loop never reads past the recorded prompts.
        ASSERT_EQ(prompter.Prompts().size(), row.messages.size());
        for (std::size_t i = 0; i < row.messages.size(); ++i) {
            const Prompt& p = prompter.Prompts()[i];
            // Boxes carry the master's result text for the code, for questions and error boxes
            // alike.
            EXPECT_EQ(p.text, CSerialComm::ResultText(row.messages[i].code)) << i;
            EXPECT_EQ(p.buttons,
                      row.messages[i].question ? PromptButtons::RetryCancel : PromptButtons::Ok)
                << i;
            EXPECT_EQ(p.icon, PromptIcon::Error) << i;
            EXPECT_EQ(p.caption, PromptCaption::PlatformDefault) << i;
        }
        // Only reads have a target. It must hold the register value on success and kUntouched on
        // every failure, including checksum and receive errors where bytes did arrive.
        if (row.call == Call::ReadOne) {
            EXPECT_EQ(value, row.result == kModbusOk ? kFirstRegisterValue : kUntouched);
        }
    }
}

} // namespace
} // namespace pondix::sim
