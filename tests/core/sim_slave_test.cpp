// The simulated line's RTU slave, as the master sees it on the wire.
#include "scripted_line.h"
#include "sim/bus.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pondix::sim {
namespace {

using test::HexBytes;
using test::HexText;

using wire::PlainInstrument;

// Tests of the simulated RTU slave: each request frame goes through Bus::Handle and the reply is
// compared as hex text, as a master would see it on the wire. Table rows give frames without their
// CRC and pass them to HexBytes with true to make the frame that is sent. A Bus is built per test,
// and per row in the first table, so writes from one case cannot leak into another. Where one
// instrument serves many rows, its refusal register is reset before each row.
struct SlaveCase {
    const char* what;
    const char* request; // without CRC
    const char* reply;   // without CRC; empty: no reply at all
};

TEST(SimSlave, AnswersRequestsAsWireBytes) {
    const SlaveCase cases[] = {
        {"read two registers", "01 03 00 00 00 02", "01 03 04 07 D1 AB CD"},
        {"read the last defined register", "01 03 00 09 00 01", "01 03 02 00 00"},
        {"read count 0", "01 03 00 00 00 00", "01 83 03"},
        {"read count 126", "01 03 00 00 00 7E", "01 83 03"},
        {"read past the area", "01 03 00 09 00 02", "01 83 02"},
        {"read outside every area", "01 03 00 63 00 01", "01 83 02"},
        {"write one register", "01 06 00 64 12 34", "01 06 00 64 12 34"},
        {"write into a read-only area", "01 06 00 00 12 34", "01 86 02"},
        {"write two registers", "01 10 00 64 00 02 04 00 01 00 02", "01 10 00 64 00 02"},
        {"write past the area", "01 10 00 6D 00 02 04 00 01 00 02", "01 90 02"},
        {"write with a wrong byte count", "01 10 00 64 00 02 02 00 01", "01 90 03"},
        {"write count 0", "01 10 00 64 00 00 00", "01 90 03"},
        {"command 16 on", "01 05 00 0F FF 00", "01 05 00 0F FF 00"},
        {"command 16 off", "01 05 00 0F 00 00", "01 05 00 0F 00 00"},
        {"an unknown coil", "01 05 00 10 FF 00", "01 85 02"},
        {"a coil value that is neither on nor off", "01 05 00 0F 12 34", "01 85 03"},
        {"read coils", "01 01 00 00 00 01", "01 81 01"},
        {"read input registers", "01 04 00 00 00 01", "01 84 01"},
        {"a read request one byte too long", "01 03 00 00 00 01 00", "01 83 03"},
        {"another slave address", "02 03 00 00 00 01", ""},
        {"a broadcast write", "00 06 00 64 00 07", ""},
    };
    for (const auto& c : cases) {
        Bus bus;
        bus.Add(1, PlainInstrument());
        const Reply reply = bus.Handle(HexBytes(c.request, true));
        // An empty reply string in a row means the slave must stay silent, so the expected hex
        // text is empty too.
        const std::string expected = *c.reply ? HexText(HexBytes(c.reply, true)) : "";
        EXPECT_EQ(HexText(reply.bytes), expected) << c.what;
        // A plain instrument answers at once; any nonzero delay would show that pacing leaked into
        // the reply.
        EXPECT_EQ(reply.delayMs, 0) << c.what;
    }
}

TEST(SimSlave, WritesAreStoredAndReadBack) {
    Bus bus;
    auto instrument = bus.Add(1, PlainInstrument());
    bus.Handle(HexBytes("01 10 00 64 00 03 06 11 11 22 22 33 33", true));
    const Reply reply = bus.Handle(HexBytes("01 03 00 64 00 03", true));
    EXPECT_EQ(HexText(reply.bytes), HexText(HexBytes("01 03 06 11 11 22 22 33 33", true)));
    // Wire address 0x0064 is register 40101 (40001 + 100), so the second of the three values,
    // 0x2222, lands in 40102.
    EXPECT_EQ(instrument->Register(40102), 0x2222);
    // One function 16 request is logged as a single write under its first register, not one entry
    // per register.
    ASSERT_EQ(instrument->Writes().size(), 1U);
    EXPECT_EQ(instrument->Writes()[0].reg, 40101);
    EXPECT_TRUE(instrument->Writes()[0].accepted);

    bus.Handle(HexBytes("01 05 00 0F FF 00", true));
    ASSERT_EQ(instrument->CoilWrites().size(), 1U);
    // The coil is logged one above its wire address: 0x000F is coil 16.
    EXPECT_EQ(instrument->CoilWrites()[0].coil, 16);
    EXPECT_TRUE(instrument->CoilWrites()[0].on);
}

TEST(SimSlave, SilentOnNoiseAndActsSilentlyOnBroadcast) {
    Bus bus;
    auto one = bus.Add(1, PlainInstrument());
    auto two = bus.Add(2, PlainInstrument());

    auto corrupt = HexBytes("01 06 00 64 00 05", true);
    // Flipping one bit of the last CRC byte makes the check fail, so the frame counts as noise.
    corrupt.back() ^= 0x01;
    EXPECT_TRUE(bus.Handle(corrupt).Silent());
    EXPECT_TRUE(bus.Handle(HexBytes("01 03 00")).Silent());
    EXPECT_TRUE(bus.Handle(nullptr, 0).Silent());
    EXPECT_EQ(one->Register(40101), 0) << "a frame with a bad CRC must not be carried out";

    // Address 0 reaches every instrument on the bus, and none of them answers it.
    EXPECT_TRUE(bus.Handle(HexBytes("00 06 00 64 00 07", true)).Silent());
    EXPECT_EQ(one->Register(40101), 7);
    EXPECT_EQ(two->Register(40101), 7);
}

TEST(SimSlave, SilencedAddressNeitherActsNorAnswersUntilRevived) {
    Bus bus;
    auto instrument = bus.Add(3, PlainInstrument());
    bus.SetSilent(3, true);
    // While silenced, the write is neither answered nor carried out, which the register check
    // below confirms.
    EXPECT_TRUE(bus.Handle(HexBytes("03 06 00 64 00 09", true)).Silent());
    EXPECT_EQ(instrument->Register(40101), 0);
    bus.SetSilent(3, false);
    EXPECT_EQ(HexText(bus.Handle(HexBytes("03 06 00 64 00 09", true)).bytes),
              HexText(HexBytes("03 06 00 64 00 09", true)));
    EXPECT_EQ(instrument->Register(40101), 9);
}

TEST(SimSlave, ValueChecksRefuseWithExceptionThreeAndReasonIn40007) {
    Bus bus;
    auto instrument = bus.Add(1, PlainInstrument());
    // 40007 has to lie in a defined area, because the slave stores its refusal reason there.
    instrument->DefineArea(40007, 1, false);
    instrument->AddFloatRange(40101, -10.0F, 10.0F);
    instrument->AddChoice(40103, 3);
    instrument->RefuseWrites(40105, 161);

    struct Case {
        const char* what;
        const char* request;
        int reason; // 0: accepted
    };
    // The floats are big-endian IEEE values spread over two registers: 40 20 00 00 is 2.5 and 41
    // 40 00 00 is 12.0.
    const Case cases[] = {
        {"in range (2.5)", "01 10 00 64 00 02 04 40 20 00 00", 0},
        {"over range (12.0)", "01 10 00 64 00 02 04 41 40 00 00", 101},
        {"under range (-12.0)", "01 10 00 64 00 02 04 C1 40 00 00", 102},
        {"not a number", "01 10 00 64 00 02 04 7F C0 00 00", 105},
        {"half a float, first register", "01 06 00 64 40 20", 104},
        {"half a float, second register", "01 06 00 65 00 00", 103},
        {"choice 2 of 3", "01 10 00 66 00 02 04 40 00 00 00", 0},
        {"choice 3 of 3", "01 10 00 66 00 02 04 40 40 00 00", 106},
        {"choice -1", "01 10 00 66 00 02 04 BF 80 00 00", 106},
        {"choice 1.5", "01 10 00 66 00 02 04 3F C0 00 00", 106},
        {"a locked register", "01 06 00 68 00 01", 161},
        {"both floats, the second refused", "01 10 00 64 00 04 08 3F 80 00 00 41 40 00 00", 106},
    };
    for (const auto& c : cases) {
        // The instrument lives across all rows, so a reason left by an earlier row would break the
        // check of an accepted one.
        instrument->SetRegister(40007, 0);
        const auto before = instrument->Register(40101);
        const auto request = HexBytes(c.request, true);
        const Reply reply = bus.Handle(request);
        if (c.reason == 0) {
            // A function 16 reply is eight bytes: address, function, two bytes of start, two of
            // count and two of CRC.
            EXPECT_EQ(reply.bytes.size(), 8U) << c.what;
            EXPECT_EQ(instrument->Register(40007), 0) << c.what;
        } else {
            // A refusal echoes the request's function byte with the exception code, for example
            // 0x90 for a write of 16.
            EXPECT_EQ(HexText(reply.bytes),
                      HexText(ExceptionReply(1, request[1], kIllegalDataValue)))
                << c.what;
            EXPECT_EQ(instrument->Register(40007), c.reason) << c.what;
            EXPECT_EQ(instrument->Register(40101), before)
                << c.what << ": a refused write must change nothing";
        }
    }
}

// A read holding registers request may ask for 1 to 125 registers.
TEST(SimSlave, ReadOfExactly125RegistersIsAnswered) {
    Bus bus;
    auto instrument = std::make_shared<Instrument>();
    // Two hundred registers are defined so that 126 still fits the area, and its refusal is about
    // the count (exception 3), not the address (exception 2).
    instrument->DefineArea(40001, 200, false);
    for (int k = 0; k < 200; ++k)
        instrument->SetRegister(40001 + k, static_cast<std::uint16_t>(1000 + k));
    bus.Add(1, instrument);
    const wire::Result result = wire::Read(bus, 1, 40001, 125);
    ASSERT_TRUE(result.Ok()) << "exception " << result.exception;
    ASSERT_EQ(result.registers.size(), 125U);
    EXPECT_EQ(result.registers.front(), 1000);
    EXPECT_EQ(result.registers.back(), 1124);
    EXPECT_EQ(wire::Read(bus, 1, 40001, 126).exception, 3);
}

} // namespace
} // namespace pondix::sim
