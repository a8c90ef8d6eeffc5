// The simulated boot loader on the wire: its keys, its turn order, flash that takes only erased
// bytes, the restart that checks what was programmed, the overlapping information blocks, the
// default set-up key, and the program images pondix-sim writes.
#include "sim/command_line.h"
#include "sim/families.h"
#include "sim_wire.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/software_file.h"

#include <gtest/gtest.h>

namespace pondix::sim {
namespace {

using wire::Read;
using wire::Write;

std::vector<std::uint16_t> With(std::vector<std::uint16_t> key, std::uint16_t code) {
    key.push_back(code);
    return key;
}

constexpr int kCommandErrorReg = 40007;
constexpr std::uint16_t kIllegalValue = 105;
constexpr int kApplicationBlock = 42998;
constexpr int kInformationWords = 23;

class SimBootLoader : public ::testing::Test {
protected:
    void SetUp() override {
        bus.SetClock([this] { return nowMs; });
        orv = bus.Add(1, MakeInstrument("orv3", 1));
    }
    // The initiation key, then the boot loader's start-up time.
    void Start() {
        ASSERT_TRUE(Write(bus, 1, 48000, keys.initiation).Ok());
        nowMs += 2000;
    }
    int CommandError() { return Read(bus, 1, 40007, 1).registers.at(0); }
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

TEST_F(SimBootLoader, KeysAndTurnsAreCheckedWithCommandErrors) {
    struct Case {
        const char* what;
        int reg;
        std::vector<std::uint16_t> values;
        int commandError;
    };
    const Case before[] = {
        {"wrong initiation key", 48000, {1, 2, 3, 4}, 105},
        {"three words for a key", 48000, {keys.initiation[0], keys.initiation[1], 0}, 104},
        {"erase outside the boot loader", 48100, With(keys.erase, 99), 100},
        {"program outside the boot loader", 48500, {0, 0x8000, 0x1234}, 100},
        {"restart outside the boot loader", 48200, keys.restart, 100},
    };
    for (const Case& c : before) {
        EXPECT_EQ(Write(bus, 1, c.reg, c.values).exception, 3) << c.what;
        EXPECT_EQ(CommandError(), c.commandError) << c.what;
    }
    EXPECT_EQ(orv->State(), 2);
    EXPECT_TRUE(orv->Erases().empty());

    ASSERT_TRUE(Write(bus, 1, 48000, keys.initiation).Ok());
    EXPECT_EQ(Read(bus, 1, 40008, 1).registers.at(0), 99) << "boot state";
    nowMs += 1999;
    EXPECT_EQ(Write(bus, 1, 48100, With(keys.erase, 99)).exception, 3) << "still starting";
    EXPECT_EQ(CommandError(), 100);
    nowMs += 1;
    const Case running[] = {
        {"wrong erase key", 48100, {keys.erase[0], keys.erase[1], 0, 99}, 105},
        {"erase code 0", 48100, With(keys.erase, 0), 105},
        {"erase beyond the memory", 48100, With(keys.erase, 600), 103},
        {"wrong restart key", 48200, {1, 2, 3, 4}, 105},
        {"program beyond the memory", 48500, {0x0007, 0xFFFE, 0x1234, 0x5678}, 103},
        // Code bytes there are never 0xFF: set bits cannot be programmed back.
        {"program into flash not erased", 48500, {0, 0x0100, 0xFFFF}, 105},
        {"default set-up key while in the boot loader", 41950, keys.defaultSetUp, 100},
    };
    for (const Case& c : running) {
        EXPECT_EQ(Write(bus, 1, c.reg, c.values).exception, 3) << c.what;
        EXPECT_EQ(CommandError(), c.commandError) << c.what;
    }
}

TEST_F(SimBootLoader, RestartChecksTheProgramAndStaysOnAFaultyOne) {
    Start();
    ASSERT_TRUE(Write(bus, 1, 48100, With(keys.erase, 64)).Ok());
    EXPECT_EQ(orv->Erases().back().code, 64);
    EXPECT_EQ(orv->Erases().back().timeMs, 2000);
    // An erased application has no information; the boot loader still tells its own.
    EXPECT_EQ(Read(bus, 1, 42998, 23).registers, std::vector<std::uint16_t>(23, 0));
    EXPECT_EQ(Read(bus, 1, 42996, 23).registers.at(0), 2001);
    // Programming takes erased bytes, high byte first.
    ASSERT_TRUE(Write(bus, 1, 48500, {1, 0x0000, 0x1234, 0x5678}).Ok());
    const Bytes flash = orv->Flash();
    EXPECT_EQ(flash[0x10000], 0x12);
    EXPECT_EQ(flash[0x10003], 0x78);
    EXPECT_EQ(flash[0x10004], 0xFF);
    // No program image there: the restart is refused and the boot loader stays.
    EXPECT_EQ(Write(bus, 1, 48200, keys.restart).exception, 3);
    EXPECT_EQ(CommandError(), 105);
    EXPECT_TRUE(orv->InBootLoader());
    EXPECT_EQ(orv->State(), 99);
}

// A 512 KB ORV 3 keeps its boot loader at 0x20000-0x27FFF, sector 4 of its layout. Erase blocks
// and programming that reach into the region are refused; only the erase of the boot loader's
// sector by its code (a flash image's new boot loader) opens it for programming.
TEST_F(SimBootLoader, GuardsItsOwnRegion) {
    Start();
    const Bytes before = orv->Flash();
    const struct {
        const char* what;
        int reg;
        std::vector<std::uint16_t> values;
    } refused[] = {
        {"erase block at the region's start", 48100, With(keys.erase, 0x20000 / 1024)},
        {"erase block reaching into it", 48100, With(keys.erase, 0x1F000 / 1024)},
        {"erase block at its last KB", 48100, With(keys.erase, 0x27C00 / 1024)},
        {"program at its start", 48500, {2, 0x0000, 0x1234}},
        {"program at its last word", 48500, {2, 0x7FFE, 0x1234}},
        {"program across its start", 48500, {1, 0xFFFE, 0xFFFF, 0x1234}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Write(bus, 1, c.reg, c.values).exception, 3) << c.what;
        EXPECT_EQ(CommandError(), 103) << c.what;
    }
    EXPECT_TRUE(orv->Erases().empty());
    EXPECT_TRUE(orv->Flash() == before);

    // Blocks right beside the region are the application's.
    EXPECT_TRUE(Write(bus, 1, 48100, With(keys.erase, 0x1E000 / 1024)).Ok());
    EXPECT_TRUE(Write(bus, 1, 48100, With(keys.erase, 0x28000 / 1024)).Ok());
    EXPECT_TRUE(Write(bus, 1, 48500, {2, 0x8000, 0x1234}).Ok());
    EXPECT_EQ(orv->Flash()[0x20000], before[0x20000]);

    ASSERT_TRUE(Write(bus, 1, 48100, With(keys.erase, 4)).Ok()) << "the boot loader's sector";
    EXPECT_EQ(orv->Flash()[0x20000], 0xFF);
    EXPECT_TRUE(Write(bus, 1, 48500, {2, 0x0000, 0x1234}).Ok());
    EXPECT_EQ(orv->Flash()[0x20000], 0x12);

    // A new run of the boot loader guards its region again.
    Start();
    EXPECT_EQ(Write(bus, 1, 48500, {2, 0x0010, 0x1234}).exception, 3);
    EXPECT_EQ(CommandError(), 103);
}

TEST_F(SimBootLoader, InformationBlocksAndMemorySizeByTheirRegisters) {
    EXPECT_EQ(Read(bus, 1, 42995, 1).registers, std::vector<std::uint16_t>{512});
    const auto application = Read(bus, 1, 42998, 23).registers;
    const auto bootLoader = Read(bus, 1, 42996, 23).registers;
    ASSERT_EQ(application.size(), 23U);
    ASSERT_EQ(bootLoader.size(), 23U);
    EXPECT_EQ(UnpackText(application.data() + 3, 4), "ORV3-107");
    EXPECT_EQ(UnpackText(bootLoader.data() + 3, 5), "BOOT-2001");
    EXPECT_EQ(bootLoader[1], 0) << "a boot loader has no set-up versions";
    // The blocks are the ends of the flash image the memory holds (256 KB for 512 KB).
    const Bytes flash = orv->Flash();
    EXPECT_EQ(application[22], flash[0x3FFFE] << 8 | flash[0x3FFFF]);
    EXPECT_EQ(bootLoader[22], flash[0x27FFE] << 8 | flash[0x27FFF]);
    EXPECT_EQ(ParseSoftwareFile(Bytes(flash.begin(), flash.begin() + 0x40000)).kind,
              SoftwareFileKind::FlashImage)
        << "the simulator's flash is a flash image the program reads";
    // A read that starts elsewhere sees the application's block.
    EXPECT_EQ(UnpackText(Read(bus, 1, 43001, 4).registers.data(), 4), "ORV3-107");
    orv->SetMemorySize(1024);
    EXPECT_EQ(Read(bus, 1, 42995, 1).registers, std::vector<std::uint16_t>{1024});
    EXPECT_EQ(orv->Flash().size(), 1024U * 1024U);
}

TEST_F(SimBootLoader, DefaultSetUpKeyWhereTheTypeTakesIt) {
    auto zun = bus.Add(4, MakeInstrument("zun3", 4));
    EXPECT_EQ(Read(bus, 4, 41950, 1).exception, 2) << "a ZUN has no register of its own for it";
    EXPECT_EQ(Write(bus, 1, 41950, {1, 2, 3, 4}).exception, 3);
    EXPECT_EQ(CommandError(), 105);
    ASSERT_TRUE(Write(bus, 1, 41950, keys.defaultSetUp).Ok());
    ASSERT_TRUE(Write(bus, 4, 48000, keys.defaultSetUp).Ok());
    EXPECT_EQ(orv->DefaultSetUps(), 1);
    EXPECT_EQ(zun->DefaultSetUps(), 1);
    EXPECT_FALSE(zun->InBootLoader());
    EXPECT_EQ(Write(bus, 1, 48000, keys.defaultSetUp).exception, 3)
        << "an ORV 3 takes only the initiation key there";
}

TEST(SimBootLoaderKeys, AreTheDemonstrationKeysOfTheProgram) {
    // One set of demonstration keys, kept by the simulator as an instrument keeps its own.
    const BootLoaderKeys program = DemoBootLoaderKeys();
    EXPECT_EQ(DemoBootKeys().initiation, program.initiation);
    EXPECT_EQ(DemoBootKeys().erase, program.erase);
    EXPECT_EQ(DemoBootKeys().restart, program.restart);
    EXPECT_EQ(DemoBootKeys().defaultSetUp, program.defaultSetUp);
}

TEST(SimCommandLine, MakesAProgramImageTheTypesInstrumentsTake) {
    const auto parsed = ParseSimCommandLine({"--make-image", "orv3", "/tmp/x.hex"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.line.imageType, "orv3");
    EXPECT_EQ(parsed.line.imagePath, "/tmp/x.hex");
    EXPECT_FALSE(ParseSimCommandLine({"--make-image", "orv9", "/tmp/x.hex"}).ok);
    EXPECT_FALSE(ParseSimCommandLine({"--make-image", "orv3"}).ok);
    EXPECT_FALSE(ParseSimCommandLine({"orv3@1", "--program-name", "X"}).ok);
    EXPECT_FALSE(
        ParseSimCommandLine({"--make-image", "orv3", "f", "--program-name", "TENLETTERS"}).ok);

    const SoftwareFile next = ParseSoftwareFile(MakeDemoProgramImage("orv3", ""));
    ASSERT_EQ(next.kind, SoftwareFileKind::ProgramImage);
    EXPECT_EQ(next.application.text1, "ORV3-108");
    EXPECT_EQ(next.application.text2, "V1.08");
    EXPECT_EQ(next.startAddress, 0x10000U);
    EXPECT_EQ(next.sizeKb, 24);
    EXPECT_EQ(ParseSoftwareFile(MakeDemoProgramImage("zun3", "ZUN3-X")).application.text1,
              "ZUN3-X");
}

// Four words (eight bytes) go to erased flash in which one byte was programmed to 0x00 before:
// whichever byte it is, high or low, in the first word or the last, the request is refused as a
// whole and the flash keeps what it held.
TEST_F(SimBootLoader, ProgrammingOverAnyByteNotErasedIsRefusedAsAWhole) {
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
TEST_F(SimBootLoader, ApplicationInformationIsGoneAfterAnErasedApplicationPart) {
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

} // namespace
} // namespace pondix::sim
