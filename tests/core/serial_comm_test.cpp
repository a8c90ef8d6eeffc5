/*
 * Drives CSerialComm against the scripted line, virtual clock and prompter of CommFixture to pin
 * down its Modbus framing, timing and error handling. Most tests queue an expected request with
 * its reply through line.Expect, make one call, then compare the result code, the values written
 * back and what the fixture recorded: the reads with their timeouts, the events on the line, busy
 * waits and prompts. Retries, the Retry/Cancel question and the OK boxes of ShowCommError and
 * ShowExceptionError are checked for which codes raise them. The later tests cover opening,
 * failing to open, losing the port and getting it back.
 */
#include "comm/modbus_crc.h"
#include "comm_fixture.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#if defined(__unix__) || defined(__APPLE__)
#include <grp.h>
#include <sys/stat.h>
#endif

namespace pondix {
namespace {

using test::Bytes;
using test::HexBytes;
using test::HexText;

// Marker stored in output slots before a call; finding it there afterwards shows the call wrote
// nothing to that slot.
constexpr std::uint16_t kUntouched = 0xBEEF;

// Renders each recorded read as requested bytes / inter-byte timeout / total timeout, each
// followed by a space, so a whole sequence compares as one string such as "5/250/417 2/250/411 ".
std::string Reads(const std::vector<test::ReadCall>& reads) {
    std::string text;
    for (const auto& r : reads)
        text += std::to_string(r.requested) + "/" + std::to_string(r.interByteMs) + "/" +
                std::to_string(r.totalTimeoutMs) + " ";
    return text;
}

class SerialCommTest : public test::CommFixture {};

TEST_F(SerialCommTest, ReadsOneRegisterWithExactFrameAndTwoStepRead) {
    Open();
    // This request is spelled out with its CRC bytes 84 0A; elsewhere the true flag has HexBytes
    // add the CRC.
    line.Expect(HexBytes("01 03 00 00 00 01 84 0A"), HexBytes("01 03 02 12 34", true));
    std::uint16_t value = 0;
    // Exchange fields as these tests use them: retry count, caller timeout in ms (0 keeps the 400
    // ms base), interactive flag, owner of any box.
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value), kModbusOk);
    EXPECT_EQ(value, 0x1234);
    // 9600 baud: 2 ms per byte, 7 ms allowance, 400 ms base; 5 bytes first, then the 2 data bytes.
    EXPECT_EQ(Reads(ReadsSinceOpen()), "5/250/417 2/250/411 ");
    // The write timeout is 2 ms for each of the 8 bytes of the frame plus 500 ms: 16 + 500 = 516.
    EXPECT_EQ(line.WriteTimeouts().back(), 2 * 8 + 500);
}

TEST_F(SerialCommTest, RegisterNumbersAndValuesTravelHighByteFirst) {
    Open();
    // Register 40108 is offset 0x006B; each value arrives high byte first, so AE 41 becomes
    // 0xAE41.
    line.Expect(HexBytes("11 03 00 6B 00 03", true), HexBytes("11 03 06 AE 41 56 52 43 40", true));
    std::uint16_t values[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    ASSERT_EQ(comm.ReadRegisters(0x11, 40108, 3, Exchange{0, 0, false, kNoOwner}, values),
              kModbusOk);
    EXPECT_EQ(values[0], 0xAE41);
    EXPECT_EQ(values[1], 0x5652);
    EXPECT_EQ(values[2], 0x4340);
    EXPECT_EQ(values[3], kUntouched); // never more than asked for
}

TEST_F(SerialCommTest, LargestReadsFillEveryValue) {
    Open();
    // 100 registers, the most one read may take: count byte 200, and data words i and 0xFF - i so
    // that every word differs.
    Bytes reply = {0x01, 0x03, 200};
    for (int i = 0; i < 100; ++i) {
        reply.push_back(static_cast<std::uint8_t>(i));
        reply.push_back(static_cast<std::uint8_t>(0xFF - i));
    }
    // The two bytes added at the end take the CRC computed over the frame before them.
    reply.resize(reply.size() + 2);
    AppendModbusCrc(reply.data(), reply.size() - 2);
    // 49999, the highest register, is offset 0x270E, and the count 0x64 is 100.
    line.Expect(HexBytes("01 03 27 0E 00 64", true), reply);
    std::uint16_t values[100] = {};
    ASSERT_EQ(comm.ReadRegisters(1, 49999, 100, Exchange{0, 0, false, kNoOwner}, values),
              kModbusOk);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(values[i], (i << 8) | (0xFF - i)) << i;

    line.Expect(HexBytes("01 03 00 00 00 64", true), reply);
    // 50 floats fill the same 100 registers, two each, so ReadFloats at its limit accepts the same
    // reply.
    float floats[50] = {};
    EXPECT_EQ(comm.ReadFloats(1, 40001, 50, Exchange{0, 0, false, kNoOwner}, floats), kModbusOk);
}

TEST_F(SerialCommTest, ReceiveTimeoutsFollowBaudRateAdditionalTimeoutAndCallerTimeout) {
    // Each total traces as (caller timeout, or 400 when 0) + response allowance + additional
    // timeout + bytes x ms per byte; at 19200: 50 + 4 + 100 + 5 = 159 and 50 + 4 + 100 + 2 = 156.
    // The poll timeout is allowance + additional + 30, so 4 + 100 + 30 = 134 there.
    const struct {
        int baudChoice;
        unsigned additionalMs;
        int callerTimeoutMs;
        const char* reads;
        int busyWaitMs;
        int pollTimeoutMs;
    } cases[] = {
        {0, 0, 0, "5/250/850 2/250/700 ", 160, 230},     // 300 baud: 50 ms/byte, 200 allowance
        {5, 0, 37, "5/250/54 2/250/48 ", 5, 37},         // 9600 with the poll timeout
        {6, 100, 50, "5/250/159 2/250/156 ", 3, 134},    // 19200: 1 ms/byte, 4 allowance
        {9, 1000, 0, "5/250/1407 2/250/1404 ", 1, 1032}, // 115200: 2 allowance
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kBaudRates[c.baudChoice]);
        // Reopens with the case's baud choice and additional timeout, which every expected timing
        // below depends on.
        Open(c.baudChoice, c.additionalMs);
        EXPECT_EQ(comm.GetBaudRate(), kBaudRates[c.baudChoice]);
        EXPECT_EQ(comm.PollTimeout(), c.pollTimeoutMs);
        line.Expect(HexBytes("01 03 00 00 00 01", true), HexBytes("01 03 02 00 00", true));
        std::uint16_t value = 0;
        ASSERT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, c.callerTimeoutMs, false, kNoOwner},
                                     &value),
                  kModbusOk);
        EXPECT_EQ(Reads(ReadsSinceOpen()), c.reads);
        // The silence waited before the request shrinks with the byte time: 160 ms at 300 baud
        // down to 1 ms at 115200.
        EXPECT_EQ(clock.BusyWaits().back(), c.busyWaitMs);
    }
    // 14400 gets no response allowance, where 9600 gets 7 ms and 19200 gets 4 ms.
    EXPECT_EQ(TimingForBaud(14400).responseAllowanceMs, 0);
}

TEST_F(SerialCommTest, OpenConfiguresTheLineAndPurges) {
    setup.SetPortName(kPort);
    // Choice 6 is 19200 baud, as the timeout cases also show; parity choice 1 comes out as even
    // parity below, with 8 data and 2 stop bits.
    setup.SetBaudChoice(6);
    setup.SetParityChoice(1);
    EXPECT_EQ(comm.OpenPort(test::TestOwner(7)), 1);
    EXPECT_TRUE(comm.IsPortOpen());
    EXPECT_EQ(line.OpenedDevice(), kPort);
    EXPECT_EQ(line.Settings().baudRate, 19200);
    EXPECT_EQ(line.Settings().parity, 'E');
    EXPECT_EQ(line.Settings().dataBits, 8);
    EXPECT_EQ(line.Settings().stopBits, 2);
    // The line is purged straight after the open, before any exchange.
    EXPECT_EQ(line.Events(), (std::vector<std::string>{std::string("open ") + kPort, "purge"}));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SerialCommTest, DestructionClosesThePort) {
    setup.SetPortName(kPort);
    {
        // A second CSerialComm on the same line; leaving the block destroys it, and the port must
        // be closed by then.
        CSerialComm other(setup, line, clock, prompter);
        ASSERT_EQ(other.OpenPort(), 1);
        EXPECT_TRUE(line.IsOpen());
    }
    EXPECT_FALSE(line.IsOpen());
}

TEST_F(SerialCommTest, ExceptionRepliesMapToCodesAndAreNotRetried) {
    const struct {
        const char* reply;
        ModbusResult result;
    } cases[] = {
        {"01 83 01", kExceptionIllegalFunction},
        {"01 83 02", kExceptionIllegalDataAddress},
        {"01 83 03", kExceptionIllegalDataValue},
        {"01 83 08", kExceptionMemoryParity},
        {"01 83 09", kExceptionOther},
        {"01 83 00", kExceptionOther},
    };
    // Function 0x83 is 0x03 with the high bit set; codes 09 and 00 both fall into kExceptionOther.
    // The whole exception frame fits in the 5 bytes of the first read.
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto writes = line.Written().size();
        const auto reads = line.Reads().size();
        line.Expect(HexBytes("01 03 00 00 00 01", true), HexBytes(c.reply, true));
        std::uint16_t value = kUntouched;
        // Interactive: an exception must not raise the Retry/Cancel question either.
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{3, 0, true, kNoOwner}, &value),
                  c.result);
        EXPECT_EQ(value, kUntouched);
        // Exactly one write even with 3 retries: an exception is an answer, not a failure to
        // retry.
        EXPECT_EQ(line.Written().size(), writes + 1);
        ASSERT_EQ(line.Reads().size(), reads + 1); // the 5 bytes, no second read
        EXPECT_EQ(line.Reads().back().requested, 5U);
    }
    // Write functions too: 0x86 answers function 6 with code 03, 0x85 answers function 5 with code
    // 04, and neither is retried or asked about.
    line.Expect(HexBytes("01 06 00 00 00 07", true), HexBytes("01 86 03", true));
    EXPECT_EQ(comm.WriteRegister(1, 40001, 7, Exchange{3, 0, true, kNoOwner}),
              kExceptionIllegalDataValue);
    // Coil 100 is sent as offset 0x0063 and true as FF 00.
    line.Expect(HexBytes("01 05 00 63 FF 00", true), HexBytes("01 85 04", true));
    EXPECT_EQ(comm.WriteCoil(1, 100, true, Exchange{3, 0, true, kNoOwner}), kExceptionSlaveFailure);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SerialCommTest, ReplyFromAnotherSlaveOrFunctionIsReceiveErrorAndRetried) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    // Retries 1 give two attempts: the reply from slave 2 is dropped as a receive error and the
    // second attempt succeeds with 5.
    line.Expect(request, HexBytes("02 03 02 00 01", true));
    line.Expect(request, HexBytes("01 03 02 00 05", true));
    std::uint16_t value = 0;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{1, 0, false, kNoOwner}, &value), kModbusOk);
    EXPECT_EQ(value, 5);

    // Retries 2 give three attempts, all wrong: slave 2, function 04, then an exception from slave
    // 2, which counts as a receive error rather than an exception.
    line.Expect(request, HexBytes("02 03 02 00 01", true));
    line.Expect(request, HexBytes("01 04 02 00 01", true));
    line.Expect(request, HexBytes("02 83 02", true)); // an exception from someone else
    value = kUntouched;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{2, 0, false, kNoOwner}, &value),
              kReceiveError);
    EXPECT_EQ(value, kUntouched);
}

TEST_F(SerialCommTest, SilenceIsNoResponseEvenWhenTheReadReportsAnError) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    std::uint16_t value = 0;
    // No bytes at all are silence, kNoResponse, whether the read ends normally or reports an
    // error.
    line.Expect(request, {});
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value),
              kNoResponse);
    line.ExpectFailingRead(request, {});
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value),
              kNoResponse);
}

TEST_F(SerialCommTest, ShortRepliesAreReceiveErrors) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 02", true);
    const Bytes full = HexBytes("01 03 04 00 01 00 02", true);
    std::uint16_t values[2] = {kUntouched, kUntouched};
    // Every cut from 1 byte up to one short of the 9-byte frame, CRC included, fails as a receive
    // error; 0 bytes would be silence instead.
    for (std::size_t n = 1; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        line.Expect(request, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 2, Exchange{0, 0, false, kNoOwner}, values),
                  kReceiveError);
    }
    // A read that fails after some bytes, in the first step and in the second.
    line.ExpectFailingRead(request, HexBytes("01 03 04"));
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 2, Exchange{0, 0, false, kNoOwner}, values),
              kReceiveError);
    line.ExpectFailingRead(request, HexBytes("01 03 04 00 01 00"));
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 2, Exchange{0, 0, false, kNoOwner}, values),
              kReceiveError);
    // No failed attempt writes a value back.
    EXPECT_EQ(values[0], kUntouched);
    EXPECT_EQ(values[1], kUntouched);
}

TEST_F(SerialCommTest, WrongCrcIsChecksumErrorAndRetried) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    Bytes reply = HexBytes("01 03 02 00 01", true);
    // Flips a bit in the last CRC byte of an otherwise good reply.
    reply.back() ^= 0x01;
    Bytes exception = HexBytes("01 83 02", true);
    // Index 3 is the first CRC byte after 01 83 02, so the exception's CRC is wrong as well; with
    // retries 1 both attempts fail and the last code, kChecksumError, is returned.
    exception[3] ^= 0x80;
    line.Expect(request, reply);
    line.Expect(request, exception);
    std::uint16_t value = kUntouched;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{1, 0, false, kNoOwner}, &value),
              kChecksumError);
    EXPECT_EQ(value, kUntouched);
}

TEST_F(SerialCommTest, ByteCountThatDisagreesWithTheRequestIsReceiveError) {
    const struct {
        int count;
        const char* reply;
    } cases[] = {
        {1, "01 03 00 12 34"},       // claims no data
        {2, "01 03 02 00 01 00 02"}, // claims one register of two
        {1, "01 03 04 12 34"},       // claims more than arrived
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The request asks for c.count registers, and each reply's byte count or length disagrees
        // with 2 x count.
        line.Expect(HexBytes("01 03 00 00 00 0" + std::to_string(c.count), true),
                    HexBytes(c.reply, true));
        std::uint16_t values[2] = {kUntouched, kUntouched};
        EXPECT_EQ(comm.ReadRegisters(1, 40001, c.count, Exchange{0, 0, false, kNoOwner}, values),
                  kReceiveError);
        EXPECT_EQ(values[0], kUntouched);
        EXPECT_EQ(values[1], kUntouched);
    }
}

TEST_F(SerialCommTest, EveryAttemptIsPrecededBySilenceAndPurge) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    for (int i = 0; i < 3; ++i)
        line.Expect(request, {});
    std::uint16_t value = 0;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{2, 0, false, kNoOwner}, &value),
              kNoResponse);
    // At 9600 each attempt first waits 5 ms of silence, purges, writes, then asks for the 5-byte
    // first read; retries 2 make three identical attempts.
    const std::string attempt = "wait 5|purge|write " + HexText(request) + "|read 5|";
    std::string events;
    for (const auto& e : EventsSinceOpen())
        events += e + "|";
    EXPECT_EQ(events, attempt + attempt + attempt);
}

TEST_F(SerialCommTest, RetryStartsAFullRoundAndCancelReturnsTheLastCode) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    // Retries 1 make rounds of two attempts. Rounds one and two are silent and end in kNoResponse,
    // each answered Retry; in round three the fifth attempt is silent and the sixth has a bad CRC,
    // so Cancel returns kChecksumError after 6 writes.
    for (int i = 0; i < 5; ++i)
        line.Expect(request, {});
    Bytes badCrc = HexBytes("01 03 02 00 01", true);
    badCrc.back() ^= 0xFF;
    line.Expect(request, badCrc);
    prompter.ExpectQuestion(PromptAnswer::Retry);
    prompter.ExpectQuestion(PromptAnswer::Retry);
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    const OwnerHandle owner = test::TestOwner(42);
    std::uint16_t value = kUntouched;

    const ModbusResult result =
        comm.ReadRegisters(1, 40001, 1, Exchange{1, 0, true, owner}, &value);

    EXPECT_EQ(result, kChecksumError);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(line.Written().size(), 6U);
    ASSERT_EQ(prompter.Prompts().size(), 3U);
    // Each question carries the code its round ended with.
    const std::string texts[] = {CSerialComm::ResultText(kNoResponse),
                                 CSerialComm::ResultText(kNoResponse),
                                 CSerialComm::ResultText(kChecksumError)};
    for (std::size_t i = 0; i < 3; ++i) {
        const Prompt& p = prompter.Prompts()[i];
        EXPECT_EQ(p.text, texts[i]);
        EXPECT_EQ(p.icon, PromptIcon::Error);
        EXPECT_EQ(p.buttons, PromptButtons::RetryCancel);
        EXPECT_EQ(p.caption, PromptCaption::PlatformDefault);
        EXPECT_EQ(p.owner, owner);
    }
    // The caller's report after an interactive failure adds nothing for a receive problem.
    comm.ShowCommError(result, "", true, owner);
    EXPECT_EQ(prompter.Prompts().size(), 3U);
}

TEST_F(SerialCommTest, ShortWriteIsTransmitErrorAtOnce) {
    Open();
    // A short write ends the call with kTransmitError at once: no retry despite 3 retries, no
    // read, and no question though interactive. Both 3 bytes and 0 bytes written count as short.
    line.ExpectShortWrite(HexBytes("01 06 00 00 00 07", true), 3);
    EXPECT_EQ(comm.WriteRegister(1, 40001, 7, Exchange{3, 0, true, kNoOwner}), kTransmitError);
    line.ExpectShortWrite(HexBytes("01 06 00 00 00 07", true), 0);
    EXPECT_EQ(comm.WriteRegister(1, 40001, 7, Exchange{3, 0, true, kNoOwner}), kTransmitError);
    EXPECT_EQ(line.Written().size(), 2U);
    EXPECT_TRUE(ReadsSinceOpen().empty());
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(SerialCommTest, BadArgumentsAreRefusedBeforeAnyTraffic) {
    Open();
    std::uint16_t regs[101] = {};
    float floats[51] = {};
    // Each call breaks one rule: 0 or more than 100 registers (more than 50 floats, at two
    // registers each), registers outside 40001 to 49999, a null buffer, slave 256, retries -1 or
    // 256, caller timeout -1, or coils 0 and 65536, outside 1 to 65535.
    const std::function<ModbusResult()> calls[] = {
        [&] {
            return comm.ReadRegisters(1, 40001, 0, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 40001, 101, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 39999, 1, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 50000, 1, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, nullptr);
        },
        [&] {
            return comm.ReadRegisters(256, 40001, 1, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 40001, 1, Exchange{-1, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 40001, 1, Exchange{256, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadRegisters(1, 40001, 1, Exchange{0, -1, false, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadFloats(1, 40001, 51, Exchange{0, 0, false, kNoOwner}, floats);
        },
        [&] {
            return comm.ReadFloats(1, 40001, 0, Exchange{0, 0, false, kNoOwner}, floats);
        },
        [&] {
            return comm.ReadModiconFloats(1, 50000, 1, Exchange{0, 0, false, kNoOwner}, floats);
        },
        [&] {
            return comm.WriteRegister(1, 39999, 0, Exchange{0, 0, false, kNoOwner});
        },
        [&] {
            return comm.WriteRegisters(1, 40001, 0, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.WriteRegisters(1, 40001, 101, Exchange{0, 0, false, kNoOwner}, regs);
        },
        [&] {
            return comm.WriteFloats(1, 40001, 51, Exchange{0, 0, false, kNoOwner}, floats);
        },
        [&] {
            return comm.WriteModiconFloats(1, 39999, 1, Exchange{0, 0, false, kNoOwner}, floats);
        },
        [&] {
            return comm.WriteCoil(1, 0, true, Exchange{0, 0, false, kNoOwner});
        },
        [&] {
            return comm.WriteCoil(1, 65536, true, Exchange{0, 0, false, kNoOwner});
        },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(calls[i](), kIllegalTransmitData) << "call " << i;
    // Refusal comes before any line event or busy wait.
    EXPECT_TRUE(EventsSinceOpen().empty());
    EXPECT_TRUE(clock.BusyWaits().empty());
}

TEST_F(SerialCommTest, WithoutAPortEveryOperationGivesNoPort) {
    // The open fails, so no port is open for any call below.
    line.FailOpen(OpenError::NotFound, "No such file or directory");
    setup.SetPortName(kPort);
    EXPECT_EQ(comm.OpenPort(), 0);
    // Drops the box from the failed open so only what the calls show is counted.
    prompter.Clear();
    std::uint16_t regs[2] = {};
    float floats[2] = {};
    const std::uint8_t request[] = {1, 3, 0, 0, 0, 1};
    std::uint8_t reply[8] = {};
    const std::function<ModbusResult()> calls[] = {
        [&] {
            return comm.ReadRegisters(1, 40001, 1, Exchange{2, 0, true, kNoOwner}, regs);
        },
        [&] {
            return comm.ReadFloats(1, 40001, 1, Exchange{2, 0, true, kNoOwner}, floats);
        },
        [&] {
            return comm.ReadModiconFloats(1, 40001, 1, Exchange{2, 0, true, kNoOwner}, floats);
        },
        [&] {
            return comm.WriteRegister(1, 40001, 1, Exchange{2, 0, true, kNoOwner});
        },
        [&] {
            return comm.WriteRegisters(1, 40001, 2, Exchange{2, 0, true, kNoOwner}, regs);
        },
        [&] {
            return comm.WriteFloats(1, 40001, 2, Exchange{2, 0, true, kNoOwner}, floats);
        },
        [&] {
            return comm.WriteModiconFloats(1, 40001, 2, Exchange{2, 0, true, kNoOwner}, floats);
        },
        [&] {
            return comm.WriteCoil(1, 1, true, Exchange{2, 0, true, kNoOwner});
        },
        [&] {
            return comm.Transact(request, sizeof request, Exchange{2, 0, true, kNoOwner}, reply);
        },
    };
    // Even interactive calls with retries give kNoPort at once, without a write, a wait or a
    // question.
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(calls[i](), kNoPort) << "call " << i;
    EXPECT_TRUE(line.Written().empty());
    EXPECT_TRUE(clock.BusyWaits().empty());
    EXPECT_TRUE(prompter.Prompts().empty());

    // kNoPort is not among the codes the Retry/Cancel question shows, so the report box appears
    // whether or not the exchange was interactive.
    for (const bool interactive : {false, true}) {
        prompter.Clear();
        comm.ShowCommError(kNoPort, "", interactive, test::TestOwner(3));
        ASSERT_EQ(prompter.Prompts().size(), 1U);
        const Prompt& p = prompter.Prompts()[0];
        EXPECT_EQ(p.text, "COMMUNICATION ERROR\nNo valid communication port opened");
        EXPECT_EQ(p.icon, PromptIcon::Error);
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        EXPECT_EQ(p.caption, PromptCaption::PlatformDefault);
        EXPECT_EQ(p.owner, test::TestOwner(3));
    }
}

TEST_F(SerialCommTest, FloatsTravelHighWordFirstOrModiconLowWordFirst) {
    Open();
    // 1.0 is 0x3F800000: high word first gives 3F 80 00 00, the Modicon order 00 00 3F 80.
    const float one = 1.0F;
    // Function 16 to offset 0x000A (40011), two registers, byte count 4.
    line.Expect(HexBytes("01 10 00 0A 00 02 04 3F 80 00 00", true),
                HexBytes("01 10 00 0A 00 02", true));
    EXPECT_EQ(comm.WriteFloats(1, 40011, 1, Exchange{0, 0, false, kNoOwner}, &one), kModbusOk);
    line.Expect(HexBytes("01 10 00 0A 00 02 04 00 00 3F 80", true),
                HexBytes("01 10 00 0A 00 02", true));
    EXPECT_EQ(comm.WriteModiconFloats(1, 40011, 1, Exchange{0, 0, false, kNoOwner}, &one),
              kModbusOk);

    float values[2] = {};
    // Two floats take four registers; C0 00 00 00 is -2.0.
    line.Expect(HexBytes("01 03 00 0A 00 04", true),
                HexBytes("01 03 08 3F 80 00 00 C0 00 00 00", true));
    ASSERT_EQ(comm.ReadFloats(1, 40011, 2, Exchange{0, 0, false, kNoOwner}, values), kModbusOk);
    EXPECT_EQ(values[0], 1.0F);
    EXPECT_EQ(values[1], -2.0F);
    line.Expect(HexBytes("01 03 00 0A 00 04", true),
                HexBytes("01 03 08 00 00 3F 80 00 00 C0 00", true));
    ASSERT_EQ(comm.ReadModiconFloats(1, 40011, 2, Exchange{0, 0, false, kNoOwner}, values),
              kModbusOk);
    EXPECT_EQ(values[0], 1.0F);
    EXPECT_EQ(values[1], -2.0F);
}

TEST_F(SerialCommTest, WritesExpectEightByteRepliesAndCompareOnlyAddressAndFunction) {
    Open();
    // The four echoed bytes differ from the request on purpose: only address, function and CRC
    // are checked.
    line.Expect(HexBytes("11 06 00 01 00 03", true), HexBytes("11 06 00 01 00 04", true));
    EXPECT_EQ(comm.WriteRegister(0x11, 40002, 3, Exchange{0, 0, false, kNoOwner}), kModbusOk);
    const std::uint16_t regs[] = {0x000A, 0x0102};
    line.Expect(HexBytes("11 10 00 01 00 02 04 00 0A 01 02", true),
                HexBytes("11 10 00 01 00 00", true));
    EXPECT_EQ(comm.WriteRegisters(0x11, 40002, 2, Exchange{0, 0, false, kNoOwner}, regs),
              kModbusOk);
    // Coil 173 goes out as offset 0x00AC with true as FF 00; coil 65535 as 0xFFFE with false as 00
    // 00.
    line.Expect(HexBytes("11 05 00 AC FF 00", true), HexBytes("11 05 00 AC FF 00", true));
    EXPECT_EQ(comm.WriteCoil(0x11, 173, true, Exchange{0, 0, false, kNoOwner}), kModbusOk);
    line.Expect(HexBytes("11 05 FF FE 00 00", true), HexBytes("11 05 FF FE 00 00", true));
    EXPECT_EQ(comm.WriteCoil(0x11, 65535, false, Exchange{0, 0, false, kNoOwner}), kModbusOk);
    // Every write reply is read as 5 bytes then 3, so four writes make 8 reads.
    for (const auto& read : ReadsSinceOpen())
        EXPECT_TRUE(read.requested == 5 || read.requested == 3) << read.requested;
    EXPECT_EQ(ReadsSinceOpen().size(), 8U);
}

TEST_F(SerialCommTest, TransactTakesFunction23RepliesLikeFunction3) {
    Open();
    // Given to Transact without a CRC; the frame on the line carries one, as the expected request
    // with the true flag shows.
    const Bytes request = HexBytes("01 17 00 00 00 02 00 10 00 01 02 00 07");
    line.Expect(HexBytes("01 17 00 00 00 02 00 10 00 01 02 00 07", true),
                HexBytes("01 17 04 00 01 00 02", true));
    std::uint8_t reply[16] = {};
    EXPECT_EQ(comm.Transact(request.data(), request.size(), Exchange{0, 0, false, kNoOwner}, reply),
              kModbusOk);
    // A function 23 reply is read like function 3: 5 bytes, then count - 2 data bytes + 2 CRC = 4
    // more, 400 + 7 + 4 x 2 = 415.
    EXPECT_EQ(Reads(ReadsSinceOpen()), "5/250/417 4/250/415 ");
    EXPECT_EQ(comm.Transact(request.data(), 4, Exchange{0, 0, false, kNoOwner}, reply),
              kIllegalTransmitData);
    EXPECT_EQ(comm.Transact(request.data(), 1, Exchange{0, 0, false, kNoOwner}, reply),
              kIllegalTransmitData);
}

TEST(SerialCommTexts, ResultTextHasTitleLineThenTheCodesText) {
    const struct {
        ModbusResult code;
        const char* text;
    } cases[] = {
        {kNoPort, "No valid communication port opened"},
        {kTransmitError, "Transsmitt error"},
        {kReceiveError, "Receive error"},
        {kNoResponse, "No responce from slave"},
        {kChecksumError, "Checksum error"},
        {kIllegalTransmitData, "Illegal transmit data."},
        {kExceptionIllegalFunction, "Illegal function (exception responce 01)"},
        {kExceptionMemoryParity, "Memory parity error (exception responce 08)"},
        {kExceptionOther, "Illegal exception responce code"},
        {kModbusOk, "??????"},
        {static_cast<ModbusResult>(16), "??????"},
        {static_cast<ModbusResult>(-1), "??????"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSerialComm::ResultText(c.code), std::string("COMMUNICATION ERROR\n") + c.text);
}

TEST_F(SerialCommTest, ErrorBoxesShowOnlyTheirCodes) {
    const OwnerHandle owner = test::TestOwner(9);
    // Runs every code 0 to 16 through both boxes. ShowCommError shows codes 1 to 6 only, and skips
    // 3 to 5 after an interactive exchange, these being the codes the Retry/Cancel question has
    // shown; ShowExceptionError shows only 7 to 15.
    for (int code = 0; code <= 16; ++code) {
        for (const bool asked : {false, true}) {
            SCOPED_TRACE(std::to_string(code) + (asked ? " asked" : ""));
            prompter.Clear();
            comm.ShowCommError(static_cast<ModbusResult>(code), " (40001)", asked, owner);
            const bool transport = code >= 1 && code <= 6;
            const bool askedBefore = code >= 3 && code <= 5;
            const bool expected = transport && !(asked && askedBefore);
            ASSERT_EQ(prompter.Prompts().size(), expected ? 1U : 0U);
            if (expected) {
                EXPECT_EQ(prompter.Prompts()[0].text,
                          CSerialComm::ResultText(static_cast<ModbusResult>(code)) + " (40001)");
                EXPECT_EQ(prompter.Prompts()[0].owner, owner);
                EXPECT_EQ(prompter.Prompts()[0].caption, PromptCaption::PlatformDefault);
            }
        }
        prompter.Clear();
        comm.ShowExceptionError(static_cast<ModbusResult>(code), "!", owner);
        const bool exception = code >= 7 && code <= 15;
        ASSERT_EQ(prompter.Prompts().size(), exception ? 1U : 0U) << code;
        if (exception) {
            EXPECT_EQ(prompter.Prompts()[0].text,
                      CSerialComm::ResultText(static_cast<ModbusResult>(code)) + "!");
            EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
            EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::Ok);
        }
    }
}

TEST_F(SerialCommTest, PortThatCannotBeOpenedShowsTheSystemsReason) {
    const OwnerHandle mainWindow = test::TestOwner(1);
    // FailOpen scripts the open to fail with this system text, which appears under the title line.
    line.FailOpen(OpenError::Busy, "Device or resource busy");
    setup.SetPortName(kPort);
    EXPECT_EQ(comm.OpenPort(mainWindow), 0);
    EXPECT_FALSE(comm.IsPortOpen());
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    const Prompt& p = prompter.Prompts()[0];
    EXPECT_EQ(p.text, "Can not open serial communication port.\nDevice or resource busy");
    EXPECT_EQ(p.icon, PromptIcon::Error);
    EXPECT_EQ(p.buttons, PromptButtons::Ok);
    // Open failures use the application's caption, where exchange errors use the platform default.
    EXPECT_EQ(p.caption, PromptCaption::AppTitle);
    EXPECT_EQ(p.owner, mainWindow);
}

TEST_F(SerialCommTest, NoPortChosenShowsCannotOpenWithoutTouchingTheLine) {
    // An empty port name fails before the line is touched.
    setup.SetPortName("");
    EXPECT_EQ(comm.OpenPort(test::TestOwner(1)), 0);
    EXPECT_TRUE(line.Events().empty());
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    // Only the start of the text is fixed: string 10005 and a line break.
    EXPECT_EQ(prompter.Prompts()[0].text.rfind(LoadString(10005) + "\n", 0), 0U)
        << prompter.Prompts()[0].text;
    EXPECT_EQ(prompter.Prompts()[0].caption, PromptCaption::AppTitle);
    std::uint16_t value = 0;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value), kNoPort);
}

TEST_F(SerialCommTest, PortThatRefusesItsSettingsStaysOpenForTransactions) {
    line.FailConfigure("Invalid argument");
    setup.SetPortName(kPort);
    // A failed configure still returns 0 and shows the reason, but the port is left open and a
    // later exchange succeeds.
    EXPECT_EQ(comm.OpenPort(test::TestOwner(1)), 0);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text,
              "Can not initiate serial communication port.\nInvalid argument");
    EXPECT_EQ(prompter.Prompts()[0].caption, PromptCaption::AppTitle);
    EXPECT_TRUE(comm.IsPortOpen());
    line.Expect(HexBytes("01 03 00 00 00 01", true), HexBytes("01 03 02 00 01", true));
    std::uint16_t value = 0;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value), kModbusOk);
}

#if defined(__unix__) || defined(__APPLE__)
TEST_F(SerialCommTest, PermissionFailureNamesTheGroupOwningTheDevice) {
    // /dev/null exists on these systems and has a group to look up; the open itself fails on the
    // scripted line.
    const char* device = "/dev/null";
    struct stat node {};
    ASSERT_EQ(stat(device, &node), 0);
    const group* owner = getgrgid(node.st_gid);
    ASSERT_NE(owner, nullptr);
    line.FailOpen(OpenError::PermissionDenied, "Permission denied");
    setup.SetPortName(device);
    EXPECT_EQ(comm.OpenPort(), 0);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    const std::string& text = prompter.Prompts()[0].text;
    EXPECT_EQ(text.rfind("Can not open serial communication port.\nPermission denied\n", 0), 0U)
        << text;
    // After the reason, the message names the owning group and the device path.
    EXPECT_NE(text.find(std::string("group \"") + owner->gr_name + "\""), std::string::npos)
        << text;
    EXPECT_NE(text.find(device), std::string::npos) << text;
}
#endif

TEST_F(SerialCommTest, VanishedAdapterGivesResultCodesAndTheOpenWorksAgain) {
    Open();
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    std::uint16_t value = kUntouched;
    // Writing 0 bytes is a transmit error, and a read that fails after 2 bytes a receive error.
    line.ExpectShortWrite(request, 0);
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{2, 0, true, kNoOwner}, &value),
              kTransmitError);
    line.ExpectFailingRead(request, HexBytes("01 03"));
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value),
              kReceiveError);

    // Once the line has gone the port counts as closed: the call returns kNoPort without writing
    // or asking, though interactive.
    line.Disconnect();
    EXPECT_FALSE(comm.IsPortOpen());
    const auto writes = line.Written().size();
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{2, 0, true, kNoOwner}, &value), kNoPort);
    EXPECT_EQ(line.Written().size(), writes);
    EXPECT_EQ(value, kUntouched);
    EXPECT_TRUE(prompter.Prompts().empty());

    // The adapter is back.
    line.Reconnect();
    // A plain OpenPort restores the port after Reconnect.
    EXPECT_EQ(comm.OpenPort(), 1);
    line.Expect(request, HexBytes("01 03 02 00 09", true));
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange{0, 0, false, kNoOwner}, &value), kModbusOk);
    EXPECT_EQ(value, 9);
}

// A line that goes while open is opened again by the exchanges that follow, without a word and
// at most once a second, with the parameters it had; a port the user could not open is not.
TEST_F(SerialCommTest, LostLineIsOpenedAgainByTheNextExchangeAtMostOnceASecond) {
    // Additional timeout 25 makes the poll timeout 7 + 25 + 30 = 62 ms at 9600; it must be the
    // same after the automatic reopen.
    Open(kDefaultBaudChoice, 25);
    const Bytes request = HexBytes("01 03 00 00 00 01", true);
    const Bytes reply = HexBytes("01 03 02 00 09", true);
    // Counts open attempts among the line's events, whether they succeed or not.
    const auto opens = [&] {
        return std::count_if(line.Events().begin(), line.Events().end(),
                             [](const std::string& e) { return e.rfind("open ", 0) == 0; });
    };
    std::uint16_t value = 0;
    const int pollTimeout = comm.PollTimeout();

    EXPECT_FALSE(comm.LineGone());
    line.Disconnect();
    const auto opensBefore = opens();
    // Polls every 100 ms for 2.5 s: the device is tried at 0, 1 and 2 s. The master tells from
    // the first of them on that the line has gone.
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(1, pollTimeout), &value),
                  kNoPort);
        EXPECT_TRUE(comm.LineGone()) << i;
        // The clock counts microseconds here: 100'000 is the 100 ms between polls.
        clock.Advance(100'000);
    }
    EXPECT_EQ(opens() - opensBefore, 3);
    EXPECT_TRUE(line.Written().empty());

    // Back under its name: the next try opens, configures and purges it, and the poll is answered.
    line.Reconnect();
    // One more second passes so that the next poll may try the device again.
    clock.Advance(1'000'000);
    const auto eventsBefore = line.Events().size();
    line.Expect(request, reply);
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(1, pollTimeout), &value), kModbusOk);
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(comm.IsPortOpen());
    EXPECT_FALSE(comm.LineGone());
    // The first event after the reconnect is the reopen under the same name, with the settings the
    // port had: 9600 baud and 2 stop bits.
    EXPECT_EQ(line.Events()[eventsBefore], "open " + std::string(kPort));
    EXPECT_EQ(line.Settings().baudRate, 9600);
    EXPECT_EQ(line.Settings().stopBits, 2);
    EXPECT_EQ(comm.PollTimeout(), pollTimeout);
    EXPECT_TRUE(prompter.Prompts().empty());

    // A port that could not be opened by the user is the user's to open again.
    line.FailOpen(OpenError::NotFound, "No such file or directory");
    // The user's open fails; from then on no exchange tries the device, even when it could be
    // opened and 2 s have passed.
    EXPECT_EQ(comm.OpenPort(), 0);
    prompter.Clear();
    line.FailOpen(OpenError::None, "");
    clock.Advance(2'000'000);
    const auto opensAfterFailure = opens();
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(1, pollTimeout), &value), kNoPort);
    EXPECT_EQ(opens(), opensAfterFailure);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_FALSE(comm.LineGone()) << "a port the user could not open has not gone";
}

} // namespace
} // namespace pondix
