/*
 * Runs the instrument operations and CInstrumentInfo over a scripted line. Each test queues the
 * request frames it expects, each with the reply the line gives back, then runs one operation. It
 * checks the frames written, the returned values and what the prompter was asked to show.
 * RegisterReply and FloatReply build the replies so that byte counts and CRCs match the data. The
 * tests show that exception code 3 makes an operation read the command error register for a
 * readable text, while code 2 is shown through the line's own result text.
 */
#include "instrument/instrument_info.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "resources/string_table.h"

#include "comm/modbus_crc.h"
#include "comm_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pondix {
namespace {

using test::HexBytes;

// A function 3 reply carrying the given registers.
test::Bytes RegisterReply(int slave, std::initializer_list<std::uint16_t> registers) {
    // The header is slave, function 3 and a byte count of two per register, so three registers
    // give a count of 6.
    test::Bytes reply{static_cast<std::uint8_t>(slave), 3,
                      static_cast<std::uint8_t>(2 * registers.size())};
    for (const auto r : registers) {
        // Each register goes out high byte first, so 0x5052 becomes 0x50 then 0x52.
        reply.push_back(static_cast<std::uint8_t>(r >> 8));
        reply.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    // Two bytes are reserved at the end, and AppendModbusCrc is given the length without them, so
    // it covers only the header and data.
    reply.resize(reply.size() + 2);
    AppendModbusCrc(reply.data(), reply.size() - 2);
    return reply;
}

// Builds a function 3 reply of 32-bit floats. Each float is copied bit for bit into an integer and
// sent most significant byte first, so 1.5F gives 3F C0 00 00 and five floats give a byte count of
// 20.
test::Bytes FloatReply(int slave, const std::vector<float>& floats) {
    test::Bytes reply{static_cast<std::uint8_t>(slave), 3,
                      static_cast<std::uint8_t>(4 * floats.size())};
    for (const float f : floats) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            reply.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    reply.resize(reply.size() + 2);
    AppendModbusCrc(reply.data(), reply.size() - 2);
    return reply;
}

// Opens the comm before each test. The frames are the requests for slave 1: read one register at
// address 7, set coil 15 on with FF 00, and read one register at address 6.
class InstrumentOpsTest : public test::CommFixture {
protected:
    void SetUp() override { Open(); }
    const test::Bytes readState = HexBytes("01 03 00 07 00 01", true);
    const test::Bytes startCoil = HexBytes("01 05 00 0F FF 00", true);
    const test::Bytes readCommandError = HexBytes("01 03 00 06 00 01", true);
};

TEST_F(InstrumentOpsTest, WaitingInstrumentAnsweredNoStaysUnstarted) {
    // A state of 1 makes the operation ask whether to start the instrument.
    line.Expect(readState, RegisterReply(1, {1}));
    prompter.ExpectQuestion(PromptAnswer::No);
    const auto r = ReadStateAndOfferStart(comm, 1, reg::kState, true, kNoOwner);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.state, 1);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, LoadString(10654));
    EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompter.Prompts()[0].caption, PromptCaption::Empty);
    // The No answer kept the start coil from going out.
    EXPECT_EQ(line.Written().size(), 1U); // no command
}

TEST_F(InstrumentOpsTest, WaitingInstrumentAnsweredYesIsStartedAndReadAgain) {
    line.Expect(readState, RegisterReply(1, {1}));
    // A single coil write is answered by an echo of the request.
    line.Expect(startCoil, startCoil);
    line.Expect(readState, RegisterReply(1, {2}));
    prompter.ExpectQuestion(PromptAnswer::Yes);
    const auto r = ReadStateAndOfferStart(comm, 1, reg::kState, true, kNoOwner);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.state, 2);
    // Between the start and the second state read, the operation pauses once for 500 ms on the
    // virtual clock.
    EXPECT_EQ(clock.Sleeps(), std::vector<int>{500});
}

TEST_F(InstrumentOpsTest, NoOfferWithoutTheFlag) {
    line.Expect(readState, RegisterReply(1, {1}));
    const auto r = ReadStateAndOfferStart(comm, 1, reg::kState, false, kNoOwner);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.state, 1);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(InstrumentOpsTest, RefusedCommandIsExplainedWithPrefix) {
    // 85 is function 5 with the exception bit set. Code 3 leads on to the command error register,
    // which here holds 100.
    line.Expect(startCoil, HexBytes("01 85 03", true));
    line.Expect(readCommandError, RegisterReply(1, {100}));
    // Command 16 goes out as coil 15 (00 0F). An explained refusal shows the prefix plus the
    // command error text, and the extra text is dropped.
    EXPECT_FALSE(SendCommand(comm, 1, 16, true, "Start: ", "never shown", kNoOwner));
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].text, "Start: " + CommandErrorText(100));
    EXPECT_EQ(prompter.WaitCursorsShown(), 1);
    EXPECT_FALSE(prompter.WaitCursorActive());
}

TEST_F(InstrumentOpsTest, FailedCommandShowsResultThenExtraText) {
    // Code 2 is shown by its result text with no command error read, then the extra text follows
    // as a second message.
    line.Expect(startCoil, HexBytes("01 85 02", true));
    EXPECT_FALSE(SendCommand(comm, 1, 16, true, "", "Extra", kNoOwner));
    EXPECT_EQ(
        prompter.Texts(),
        (std::vector<std::string>{CSerialComm::ResultText(kExceptionIllegalDataAddress), "Extra"}));
}

TEST_F(InstrumentOpsTest, SilentCommandShowsNothing) {
    line.Expect(startCoil, HexBytes("01 85 03", true));
    // With the show flag off, neither a message nor a wait cursor appears.
    EXPECT_FALSE(SendCommand(comm, 1, 16, false, "", "Extra", kNoOwner));
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(prompter.WaitCursorsShown(), 0);
}

TEST_F(InstrumentOpsTest, LongTimeoutWriteMakesOneAttemptOnly) {
    // Register 40234 goes out as address 0x00E9 (40234 - 40001 = 233), as two registers holding
    // 1.5F.
    const auto write = HexBytes("01 10 00 E9 00 02 04 3F C0 00 00", true);
    // The write gets no reply. With a timeout of 1000, the question is answered Cancel and no
    // second frame follows.
    line.Expect(write, {});
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    EXPECT_FALSE(WriteFloatValue(comm, 1, 40234, 1.5F, 1000, kNoOwner));
    EXPECT_EQ(line.Written().size(), 1U);
}

TEST_F(InstrumentOpsTest, RefusedFloatWriteShowsCommandError) {
    const auto write = HexBytes("01 10 00 E9 00 02 04 3F C0 00 00", true);
    // 90 is function 16 with the exception bit set. The code 3 refusal yields command error 101 as
    // the only message, with no prefix.
    line.Expect(write, HexBytes("01 90 03", true));
    line.Expect(readCommandError, RegisterReply(1, {101}));
    EXPECT_FALSE(WriteFloatValue(comm, 1, 40234, 1.5F, 0, kNoOwner));
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Overrange entry (Err. 101)"});
}

TEST_F(InstrumentOpsTest, TextIsBlankPadded) {
    // 40100 goes out as 0x0063 over three registers: "AB" fills two bytes and spaces (20) pad the
    // other four.
    line.Expect(HexBytes("01 10 00 63 00 03 06 41 42 20 20 20 20", true),
                HexBytes("01 10 00 63 00 03", true));
    EXPECT_TRUE(WriteText(comm, 1, 40100, 3, "AB", true, kNoOwner));
    // A count of 101 registers is refused before anything is written.
    EXPECT_FALSE(WriteText(comm, 1, 40100, 101, "AB", true, kNoOwner)); // nothing sent
}

TEST_F(InstrumentOpsTest, ProgramTextAndTypeIndex) {
    // 23 registers are read from 0x0BB5. The fourth to sixth registers carry 50 52 4F 47 31 32,
    // read high byte first as PROG12.
    line.Expect(HexBytes("01 03 0B B5 00 17", true),
                RegisterReply(1, {0, 0, 0, 0x5052, 0x4F47, 0x3132, 0x0000, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0,      0,      0,      0,      0, 0, 0, 0}));
    EXPECT_EQ(ReadProgramText(comm, 1, false, kNoOwner), "PROG12");
    for (int attempt = 0; attempt < 4; ++attempt) // three retries, silently
        line.Expect(HexBytes("01 03 0B B5 00 17", true), {});
    // A read that never gets an answer gives six dashes and, as checked below, no prompt.
    EXPECT_EQ(ReadProgramText(comm, 1, false, kNoOwner), "------");
    // The type register is read at address 0, and code 2004 maps to the ZUN 3 index.
    line.Expect(HexBytes("01 03 00 00 00 01", true), RegisterReply(1, {2004}));
    const auto t = ReadTypeIndex(comm, 1, reg::kType, kNoOwner);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.typeIndex, kTypeZun3);
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(InstrumentOpsTest, IdentificationFillsTheRecord) {
    // Ten registers from 0xC7 hold five floats: the type code first and the serial number last.
    line.Expect(HexBytes("01 03 00 C7 00 0A", true),
                FloatReply(1, {2001.0F, 12.0F, 3.5F, 0.0F, 1234567.0F}));
    // Thirty registers from 0x171 hold fifteen distinct floats, so the checks below show which
    // position feeds each field.
    line.Expect(HexBytes("01 03 01 71 00 1E", true),
                FloatReply(1, {7.9F, 0, 0, 40600, 4, 41000, 120.7F, 42000, 30, 0, 0, 0, 5, 2, 0}));
    CInstrumentInfo info;
    EXPECT_EQ(info.ReadFromInstrument(comm, 1, kNoOwner), 1);
    EXPECT_EQ(info.typeIndex, kTypeOrv3);
    EXPECT_EQ(info.serialNumber, 1234567.0F);
    // Floats are cut toward zero when stored as integers: 7.9 gives 7 and 120.7 gives 120.
    EXPECT_EQ(info.enabledSoftwareOptions, 7);
    EXPECT_EQ(info.firstNormalSetUpReg, 41000);
    EXPECT_EQ(info.numberOfNormalSetUp, 120);
    EXPECT_EQ(info.firstStringSetUpReg, 40600);
    EXPECT_EQ(info.setUpVersion, 5);
    EXPECT_EQ(info.setUpDataVersion, 2);
}

TEST_F(InstrumentOpsTest, UnknownTypeLeavesTheRestZeroAndFailureClears) {
    // Code 2005 has no type index. The record keeps index 0 and leaves the other fields zero,
    // although both blocks are read and hold nonzero values.
    line.Expect(HexBytes("01 03 00 C7 00 0A", true), FloatReply(1, {2005.0F, 1, 1, 1, 1}));
    line.Expect(HexBytes("01 03 01 71 00 1E", true), FloatReply(1, std::vector<float>(15, 9.0F)));
    CInstrumentInfo info;
    EXPECT_EQ(info.ReadFromInstrument(comm, 1, kNoOwner), 1);
    EXPECT_EQ(info.typeIndex, 0);
    EXPECT_EQ(info.programNumber, 0.0F);
    EXPECT_EQ(info.numberOfNormalSetUp, 0);

    // A stale index is set so the failed read can be seen to clear it.
    info.typeIndex = 3;
    // Exception 2 on the first read makes ReadFromInstrument return 0 and show that exception's
    // result text.
    line.Expect(HexBytes("01 03 00 C7 00 0A", true), HexBytes("01 83 02", true));
    EXPECT_EQ(info.ReadFromInstrument(comm, 1, kNoOwner), 0);
    EXPECT_EQ(info.typeIndex, 0);
    EXPECT_EQ(prompter.Texts().back(), CSerialComm::ResultText(kExceptionIllegalDataAddress));
}

} // namespace
} // namespace pondix
