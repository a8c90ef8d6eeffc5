// The traffic monitor's reading of the replies to writes: each reply that answers its request is
// named for what it confirms, with the register, value or count the reply itself carries. Frames
// follow the Modbus RTU layouts; texts are the string table's.
#include "comm/traffic_capture.h"
#include "scripted_line.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

using test::HexBytes;

TEST(TrafficReplyDecoding, WriteRepliesAreNamedForWhatTheyConfirm) {
    const struct {
        const char* request;
        const char* reply;
        const char* meaning;
    } rows[] = {
        {"01 06 00 09 00 07", "01 06 00 09 00 07", "slave 1, register 40010 = 7 (0x0007) written"},
        {"05 06 03 E7 FF FF", "05 06 03 E7 FF FF",
         "slave 5, register 41000 = 65535 (0xFFFF) written"},
        {"11 10 00 C7 00 02 04 3F 80 00 00", "11 10 00 C7 00 02",
         "slave 17, registers 40200, count 2 written"},
        {"01 10 03 E7 00 01 02 00 05", "01 10 03 E7 00 01",
         "slave 1, registers 41000, count 1 written"},
        {"02 05 00 63 FF 00", "02 05 00 63 FF 00", "slave 2, coil 100 on written"},
        {"02 05 00 66 00 00", "02 05 00 66 00 00", "slave 2, coil 103 off written"},
    };
    for (const auto& row : rows) {
        const auto request = HexBytes(row.request, true);
        const auto reply = HexBytes(row.reply, true);
        EXPECT_EQ(DecodeReply(request.data(), request.size(), reply.data(), reply.size()),
                  row.meaning)
            << row.reply;
    }
}

} // namespace
} // namespace pondix
