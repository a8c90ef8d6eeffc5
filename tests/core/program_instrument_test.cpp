// The upgrade procedure against the simulated boot loader, on the virtual clock: the erase codes
// and their waits, the programming requests, the flash image's order of sectors, and the
// simulator's flash afterwards.
#include "instrument/registers.h"
#include "procedure/procedure.h"
#include "resources/string_table.h"
#include "sim_upgrade_fixture.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/program_instrument.h"
#include "upgrade/software_file.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

class ProgramInstrumentTest : public test::SimUpgradeFixture {
protected:
    void SetUp() override {
        SimUpgradeFixture::SetUp();
        orv = Place("orv3", 1);
    }

    // Runs the procedure for the file's bytes; the positions shown are kept.
    bool Upgrade(const sim::Bytes& bytes) {
        file = ParseSoftwareFile(bytes);
        EXPECT_TRUE(file.Valid());
        CProgramInstrument procedure(comm, 1, file, keys);
        upper = procedure.BarRange();
        positions = {procedure.BarPosition()};
        const ProcedureEnd end = RunProcedure(procedure, clock, [&](const CProcedure&) {
            if (procedure.BarPosition() != positions.back())
                positions.push_back(procedure.BarPosition());
        });
        status = procedure.StatusText();
        EXPECT_EQ(end == ProcedureEnd::Done, procedure.Succeeded());
        return procedure.Succeeded();
    }

    std::vector<std::uint16_t> EraseCodes() const {
        std::vector<std::uint16_t> codes;
        for (const auto& erase : orv->Erases())
            codes.push_back(erase.code);
        return codes;
    }

    std::shared_ptr<sim::StandardInstrument> orv;
    BootLoaderKeys keys = DemoBootLoaderKeys();
    SoftwareFile file;
    int upper = 0;
    std::vector<int> positions;
    std::string status;
};

TEST_F(ProgramInstrumentTest, ProgramImageErasesEachBlockASecondApartAndLandsInTheFlash) {
    // Start 0x10000, 0x8000 bytes, erase blocks of 0x2000.
    const sim::Bytes image = test::Orv3ProgramImage(0x8000, 0x10000, 0x2000);
    ASSERT_TRUE(Upgrade(image)) << ::testing::PrintToString(prompter.Texts());
    EXPECT_TRUE(prompter.Prompts().empty());

    EXPECT_EQ(EraseCodes(), (std::vector<std::uint16_t>{64, 72, 80, 88}));
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{3000, 1000, 1000, 1000, 1000}));
    // On the instrument's own time: each erase a second after what came before it.
    const auto erases = orv->Erases();
    EXPECT_GE(erases[0].timeMs - orv->BootLoaderStartedAtMs(), 4000);
    for (std::size_t i = 1; i < erases.size(); ++i)
        EXPECT_GE(erases[i].timeMs - erases[i - 1].timeMs, 1000) << i;

    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));
    EXPECT_FALSE(orv->InBootLoader());
    EXPECT_EQ(orv->State(), 2);
    EXPECT_EQ(status, LoadString(10804) + "\n" + LoadString(10805) + "\n" + LoadString(10806) +
                          "\n" + LoadString(10808));
    // 256 pieces: range 0 to 281, starting at 25 / 5, the bar moved every 10 pieces.
    EXPECT_EQ(upper, 281);
    EXPECT_EQ(positions.front(), 5);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 260) << "5 + 4 x 2 + 256 = 269, shown at each multiple of 10";
}

TEST_F(ProgramInstrumentTest, PiecesOf128BytesAndTheRestInTheLastRequest) {
    const sim::Bytes image = test::Orv3ProgramImage(1300, 0x10000, 0x400);
    ASSERT_TRUE(Upgrade(image));
    const auto writes = WritesTo(*orv, reg::kBootProgram);
    ASSERT_EQ(writes.size(), 11U);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].values.size(), i < 10 ? 66U : 12U) << i;
        const std::uint32_t address = 0x10000 + 128 * static_cast<std::uint32_t>(i);
        EXPECT_EQ(writes[i].values[0], address >> 16);
        EXPECT_EQ(writes[i].values[1], address & 0xFFFF);
        // The first byte is the high byte of the first data word.
        EXPECT_EQ(writes[i].values[2], image[128 * i] << 8 | image[128 * i + 1]);
    }
    EXPECT_EQ(EraseCodes(), (std::vector<std::uint16_t>{64, 65})) << "erase blocks of 1 KB";
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));
}

TEST_F(ProgramInstrumentTest, FlashImageErasesTheBootLoaderSectorLastAndSkipsResetVector) {
    orv->SetMemorySize(1024); // laid out as a 512 KB flash image
    const sim::Bytes image = test::Orv3FlashImage(0x80000, true, true);
    ASSERT_TRUE(Upgrade(image)) << ::testing::PrintToString(prompter.Texts());

    EXPECT_EQ(EraseCodes(), (std::vector<std::uint16_t>{99, 2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(clock.Sleeps(), std::vector<int>{3000}) << "sector erases are not waited for";
    const auto writes = WritesTo(*orv, reg::kBootProgram);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].values[0], 0);
    EXPECT_EQ(writes[0].values[1], 4) << "the piece at address 0 starts at 4";
    EXPECT_EQ(writes[0].values.size(), 2U + 62U);
    EXPECT_EQ(writes[0].values[2], image[4] << 8 | image[5]);
    // Erased pieces are not sent; the boot loader's pieces only after its sector was erased.
    EXPECT_EQ(static_cast<int>(writes.size()), file.blocks);
    const auto firstBootLoaderPiece =
        std::find_if(writes.begin(), writes.end(), [](const sim::RegisterWrite& write) {
            const std::uint32_t address = write.values[0] << 16 | write.values[1];
            return address >= 0x10000 && address <= 0x1FFFF;
        });
    ASSERT_NE(firstBootLoaderPiece, writes.end());
    EXPECT_TRUE(std::all_of(firstBootLoaderPiece, writes.end(), [](const sim::RegisterWrite& w) {
        return w.values[0] == 1;
    })) << "the boot loader comes last";

    EXPECT_TRUE(FlashHolds(*orv, image, 0, 0, 0x80000));
    EXPECT_FALSE(orv->InBootLoader());
    EXPECT_EQ(status, LoadString(10804) + "\n" + LoadString(10805) + "\n" + LoadString(10806) +
                          "\n" + LoadString(10805) + "\n" + LoadString(10807) + "\n" +
                          LoadString(10808));
}

TEST_F(ProgramInstrumentTest, FlashImageWithoutApplicationTouchesOnlyTheBootLoader) {
    orv->SetMemorySize(256); // laid out as a 128 KB flash image, boot loader in sector 4
    const sim::Bytes before = orv->Flash();
    const sim::Bytes image = test::Orv3FlashImage(0x20000, false, true);
    ASSERT_TRUE(Upgrade(image));
    EXPECT_EQ(EraseCodes(), std::vector<std::uint16_t>{4});
    const sim::Bytes after = orv->Flash();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 0x10000, after.begin()));
    EXPECT_TRUE(FlashHolds(*orv, image, 0, 0x10000, 0x14000));
    for (const auto& write : WritesTo(*orv, reg::kBootProgram))
        EXPECT_EQ(write.values[0], 1);
    // Range 0 to B + B / 10, the erase moved it on by half of B / 10 as well.
    EXPECT_EQ(upper, file.blocks + file.blocks / 10);
    EXPECT_GE(positions[1], positions[0] + (file.blocks / 10) / 2);
}

TEST_F(ProgramInstrumentTest, WrongInitiationKeyIsExplainedAndNothingIsErased) {
    keys.initiation[0] ^= 0x0101;
    EXPECT_FALSE(Upgrade(test::Orv3ProgramImage()));
    // The boot loader refuses with exception 03; its command error says why.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadString(10306)});
    EXPECT_TRUE(orv->Erases().empty());
    EXPECT_FALSE(orv->InBootLoader());
    EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(ProgramInstrumentTest, EraseWithoutTheWaitIsRefusedByTheStartingBootLoader) {
    // The boot loader takes commands only once it has started; the procedure's wait is what
    // lets it. Here the instruments' clock stands still.
    bus.SetClock([] { return std::int64_t{0}; });
    EXPECT_FALSE(Upgrade(test::Orv3ProgramImage()));
    EXPECT_TRUE(orv->Erases().empty());
    EXPECT_TRUE(orv->InBootLoader());
}

TEST(ProgressPercent, PositionKeptInsideTheRange) {
    struct Case {
        int lower, upper, position, percent;
    };
    const Case cases[] = {{0, 281, 140, 49}, {0, 281, 281, 100}, {0, 281, 300, 100},
                          {0, 281, -5, 0},   {5, 5, 5, 0},       {10, 20, 15, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.lower, c.upper, c.position), c.percent)
            << c.lower << "-" << c.upper << " at " << c.position;
}

} // namespace
} // namespace pondix
