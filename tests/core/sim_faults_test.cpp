// The fault plan: each kind of disturbed reply, as bytes on the wire.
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

// Checks the simulated bus's fault plan below the master: Bus::Handle takes request bytes and
// returns a Reply whose bytes and delay show the disturbance. One test maps each Fault kind to the
// exact reply to a read. Another shows how planned faults are matched to addresses and counted.
// The last shows whether a write still reaches the instrument when its reply is lost or replaced
// by an exception.
const char* const kRead = "01 03 00 00 00 01";
const char* const kReadReply = "01 03 02 07 D1";

TEST(SimFaults, EachKindDisturbsTheReplyOnTheWire) {
    auto corrupt = HexBytes(kReadReply, true);
    // Flips every bit of the last byte of the good reply, giving the bytes the corrupt-CRC case
    // must send.
    corrupt.back() ^= 0xFF;
    struct Case {
        const char* what;
        Fault fault;
        std::string reply; // as hex text
        int delayMs;
    };
    const Case cases[] = {
        {"silence", Fault::Silence(), "", 0},
        {"delay", Fault::Delay(750), HexText(HexBytes(kReadReply, true)), 750},
        {"corrupt CRC", Fault::CorruptCrc(), HexText(corrupt), 0},
        {"wrong address", Fault::WrongAddress(), HexText(HexBytes("02 03 02 07 D1", true)), 0},
        {"named address", Fault::WrongAddress(9), HexText(HexBytes("09 03 02 07 D1", true)), 0},
        {"truncated", Fault::Truncate(4), "01 03 02 07", 0},
        {"wrong byte count", Fault::WrongByteCount(2), HexText(HexBytes("01 03 04 07 D1", true)),
         0},
        {"garbage", Fault::Garbage({0xDE, 0xAD, 0xBE}), "DE AD BE", 0},
        {"echo", Fault::Echo(), HexText(HexBytes(kRead, true)), 0},
        {"exception 6", Fault::Exception(6), HexText(HexBytes("01 83 06", true)), 0},
    };
    // A fresh bus for each case, so no case is affected by another's plan. The second Handle shows
    // that the fault was used once and the next reply is clean.
    for (const auto& c : cases) {
        Bus bus;
        bus.Add(1, PlainInstrument());
        bus.InjectFault(c.fault);
        const Reply disturbed = bus.Handle(HexBytes(kRead, true));
        EXPECT_EQ(HexText(disturbed.bytes), c.reply) << c.what;
        EXPECT_EQ(disturbed.delayMs, c.delayMs) << c.what;
        EXPECT_EQ(bus.PendingFaults(), 0) << c.what;
        const Reply next = bus.Handle(HexBytes(kRead, true));
        EXPECT_EQ(HexText(next.bytes), HexText(HexBytes(kReadReply, true)))
            << c.what << ": only the planned reply is disturbed";
    }
}

TEST(SimFaults, PlanCountsRepliesPerAddressBeforeTheWholeBus) {
    Bus bus;
    bus.Add(1, PlainInstrument());
    bus.Add(2, PlainInstrument());
    bus.InjectFault(Fault::Silence(), 2);       // any address
    bus.InjectFault(Fault::Exception(4), 1, 2); // address 2 only
    bus.InjectFault(Fault::Truncate(3), 1, 5);  // nobody at 5: never used
    EXPECT_TRUE(bus.Handle(HexBytes("07 03 00 00 00 01", true)).Silent()); // nobody: not counted
    // Four are pending: two silences for any address, one exception for address 2 and one
    // truncation for address 5. The request to 7 finds no instrument and uses none.
    EXPECT_EQ(bus.PendingFaults(), 4);

    // Address 2 takes its own exception before the bus-wide silence, then one bus-wide silence.
    // Address 1 takes the second silence, and its next reply is clean, leaving only the plan for
    // address 5.
    EXPECT_EQ(HexText(bus.Handle(HexBytes("02 03 00 00 00 01", true)).bytes),
              HexText(HexBytes("02 83 04", true)));
    EXPECT_TRUE(bus.Handle(HexBytes("02 03 00 00 00 01", true)).Silent());
    EXPECT_TRUE(bus.Handle(HexBytes(kRead, true)).Silent());
    EXPECT_FALSE(bus.Handle(HexBytes(kRead, true)).Silent());
    EXPECT_EQ(bus.PendingFaults(), 1);
    bus.ClearFaults();
    EXPECT_EQ(bus.PendingFaults(), 0);
}

TEST(SimFaults, LostReplyStillCarriesTheWriteOutButAnExceptionDoesNot) {
    Bus bus;
    auto instrument = bus.Add(1, PlainInstrument());
    bus.InjectFault(Fault::Silence());
    EXPECT_TRUE(bus.Handle(HexBytes("01 06 00 64 00 05", true)).Silent());
    EXPECT_EQ(instrument->Register(40101), 5);

    // An exception reply also stops the write: the register keeps the 5 from before.
    bus.InjectFault(Fault::Exception(3));
    bus.Handle(HexBytes("01 06 00 64 00 06", true));
    EXPECT_EQ(instrument->Register(40101), 5);
}

} // namespace
} // namespace pondix::sim
