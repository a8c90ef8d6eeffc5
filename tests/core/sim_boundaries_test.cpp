// The simulator at its boundaries, on the wire: programming over flash that is not erased in any
// one byte of a request, the application information after an erase that ends where the boot
// loader's region starts, and the largest read a Modbus slave answers.
#include "sim/families.h"
#include "sim_wire.h"
#include "upgrade/boot_loader_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix::sim {
namespace {

using wire::Read;
using wire::Write;

constexpr int kCommandErrorReg = 40007;
constexpr std::uint16_t kIllegalValue = 105;
constexpr int kApplicationBlock = 42998;
constexpr int kInformationWords = 23;

class SimBoundaries : public ::testing::Test {
protected:
    void SetUp() override {
        bus.SetClock([this] { return nowMs; });
        orv = bus.Add(1, MakeInstrument("orv3", 1));
    }
    // The boot loader started and running.
    void Start() {
        ASSERT_TRUE(Write(bus, 1, 48000, keys.initiation).Ok());
        nowMs += 2000;
    }
    ::testing::AssertionResult Erase(std::uint16_t code) {
        std::vector<std::uint16_t> words = keys.erase;
        words.push_back(code);
        const wire::Result result = Write(bus, 1, 48100, words);
        if (result.Ok())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "erase " << code << ": exception " << result.exception;
    }
    wire::Result Program(std::uint32_t address, const std::vector<std::uint16_t>& words) {
        std::vector<std::uint16_t> values = {static_cast<std::uint16_t>(address >> 16),
                                             static_cast<std::uint16_t>(address & 0xFFFF)};
        values.insert(values.end(), words.begin(), words.end());
        return Write(bus, 1, 48500, values);
    }
    std::vector<std::uint8_t> FlashAt(std::uint32_t address, std::size_t count) const {
        const Bytes flash = orv->Flash();
        return {flash.begin() + address, flash.begin() + address + count};
    }

    Bus bus;
    std::int64_t nowMs = 0;
    std::shared_ptr<StandardInstrument> orv;
    BootLoaderKeys keys = DemoBootLoaderKeys();
};

// Four words (eight bytes) go to erased flash in which one byte was programmed to 0x00 before:
// whichever byte it is, high or low, in the first word or the last, the request is refused as a
// whole and the flash keeps what it held.
TEST_F(SimBoundaries, ProgrammingOverAnyByteNotErasedIsRefusedAsAWhole) {
    Start();
    ASSERT_TRUE(Erase(64)); // the block at 64 KB, 8 KB
    constexpr std::uint32_t kBlock = 0x10000;
    const std::vector<std::uint16_t> words(4, 0x1234);
    for (std::uint32_t byte = 0; byte < 8; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        const std::uint32_t base = kBlock + 0x10 * byte;
        // The byte itself 0x00, its neighbour in the word left erased.
        const auto word = static_cast<std::uint16_t>(byte % 2 == 0 ? 0x00FF : 0xFF00);
        ASSERT_TRUE(Program(base + (byte & ~1U), {word}).Ok());
        std::vector<std::uint8_t> expected(8, 0xFF);
        expected[byte] = 0x00;
        ASSERT_EQ(FlashAt(base, 8), expected);

        const wire::Result result = Program(base, words);
        EXPECT_EQ(result.exception, 3);
        EXPECT_EQ(Read(bus, 1, kCommandErrorReg, 1).registers.at(0), kIllegalValue);
        EXPECT_EQ(FlashAt(base, 8), expected);
    }
    // The same request over erased flash is taken.
    ASSERT_TRUE(Program(kBlock + 0x100, words).Ok());
    EXPECT_EQ(FlashAt(kBlock + 0x100, 8),
              (std::vector<std::uint8_t>{0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}));
}

// A 512 KB ORV 3 holds a 256 KB flash image of eight 32 KB sectors, its boot loader in sector 4
// (0x20000-0x27FFF). Erasing anything of the application, the last sector or block below the
// boot loader's region included, leaves no application information to report.
TEST_F(SimBoundaries, ApplicationInformationIsGoneAfterAnErasedApplicationPart) {
    const struct {
        const char* what;
        std::uint16_t code;
    } rows[] = {
        {"sector 3, ending where the region starts", 3},
        {"the 8 KB block ending where the region starts", 120},
        {"sector 5, above the region", 5},
        {"sector 0", 99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bus.Remove(1);
        orv = bus.Add(1, MakeInstrument("orv3", 1));
        ASSERT_NE(Read(bus, 1, kApplicationBlock, kInformationWords).registers,
                  std::vector<std::uint16_t>(kInformationWords, 0));
        Start();
        ASSERT_TRUE(Erase(row.code));
        EXPECT_EQ(Read(bus, 1, kApplicationBlock, kInformationWords).registers,
                  std::vector<std::uint16_t>(kInformationWords, 0));
    }
}

// A read holding registers request may ask for 1 to 125 registers.
TEST(SimSlaveLimits, ReadOfExactly125RegistersIsAnswered) {
    Bus bus;
    auto instrument = std::make_shared<Instrument>();
    instrument->DefineArea(40001, 200, false);
    for (int k = 0; k < 200; ++k)
        instrument->SetRegister(40001 + k, static_cast<std::uint16_t>(1000 + k));
    bus.Add(1, instrument);
    const wire::Result result = Read(bus, 1, 40001, 125);
    ASSERT_TRUE(result.Ok()) << "exception " << result.exception;
    ASSERT_EQ(result.registers.size(), 125U);
    EXPECT_EQ(result.registers.front(), 1000);
    EXPECT_EQ(result.registers.back(), 1124);
    EXPECT_EQ(Read(bus, 1, 40001, 126).exception, 3);
}

} // namespace
} // namespace pondix::sim
