/*
 * Checks the Modbus RTU CRC: HexBytes with true adds the two CRC bytes to known frames, and
 * ModbusCrcMatches accepts an intact frame but rejects a flipped bit or a one-byte frame.
 */
#include "comm/modbus_crc.h"
#include "scripted_line.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

TEST(ModbusCrc, KnownFrames) {
    using test::HexBytes;
    using test::HexText;
    EXPECT_EQ(HexText(HexBytes("01 03 00 00 00 01", true)), "01 03 00 00 00 01 84 0A");
    EXPECT_EQ(HexText(HexBytes("11 03 00 6B 00 03", true)), "11 03 00 6B 00 03 76 87");
    auto frame = HexBytes("01 05 00 0F FF 00", true);
    EXPECT_TRUE(ModbusCrcMatches(frame.data(), frame.size()));
    frame[3] ^= 1;
    EXPECT_FALSE(ModbusCrcMatches(frame.data(), frame.size()));
    EXPECT_FALSE(ModbusCrcMatches(frame.data(), 1));
}

} // namespace
} // namespace pondix
