// pondix-cli's backup, restore and diff on the simulated line: a whole demonstration line backed
// up, a change found by diff and undone by restore, and a restore refused without a terminal.
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "files/setup_file_listing.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "setup/orv_setup.h"
#include "setup_file_test_support.h"
#include "sim/miv_instrument.h"
#include "sim_upgrade_fixture.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace pondix {
namespace {

class CliSetUpFiles : public test::SimUpgradeFixture {
protected:
    static constexpr const char* kPort = "/dev/ttySIM1";

    void SetUp() override {
        test::SimUpgradeFixture::SetUp();
        ports.SetPorts({{kPort, "simulated"}});
        settings.SetText(kCommSection, kComPortValue, kPort);
    }

    int Run(const std::vector<std::string>& args, std::istream* terminal = nullptr) {
        out.str("");
        err.str("");
        services.terminal = terminal;
        return RunCli(args, services, out, err);
    }

    test::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
    StreamPrompter messages{err};
    CliServices services{settings, ports, line, clock, messages};
};

TEST_F(CliSetUpFiles, BackupAllSavesEveryInstrumentThatHasASetUp) {
    sim::AddDemoInstruments(bus);
    EXPECT_EQ(Run({"backup", "--all", dir.Path().string()}), kCliOk) << err.str();
    const std::string d = dir.Path().string() + "/";
    // Named by type, address and serial number (the simulator's serial numbers).
    EXPECT_EQ(out.str(), "1 ORV 3: backed up to " + d +
                             "ORV3_1_120-0101.orv\n"
                             "2 ORV 5P: backed up to " +
                             d +
                             "ORV5P_2_120-0302.orv\n"
                             "3 MIV 3: backed up to " +
                             d +
                             "MIV3_3_120-0303.miv\n"
                             "4 ZUN 3: backed up to " +
                             d +
                             "ZUN3_4_120-0404.zun\n"
                             "5 PEL 3: skipped, no set-up backup for this type\n"
                             "10 HOLM 3: skipped, no set-up backup for this type\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        std::string listing;
        EXPECT_EQ(ListSetUpFile(entry.path().string(), messages, listing), SetUpFileResult::Ok)
            << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 4);

    // One instrument that cannot be backed up: its line says so and the status is 1.
    bus.Get<sim::StandardInstrument>(4)->SetState(sim::state::kLocalSetup);
    EXPECT_EQ(Run({"backup", "--all", dir.Path().string()}), kCliFailed);
    EXPECT_NE(out.str().find("4 ZUN 3: FAILED, see above\n"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("Instrument in wrong state"), std::string::npos);
}

// backup --all makes its folder; a file that cannot be written or read is named; an instrument
// without a set-up is said to be one, with the text diff gives.
TEST_F(CliSetUpFiles, FoldersAreMadeFilesNamedAndInstrumentsWithoutASetUpSaid) {
    sim::AddDemoInstruments(bus);
    const std::string folder = dir.File("new/backups");
    EXPECT_EQ(Run({"backup", "--all", folder}), kCliOk) << err.str();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/ORV3_1_120-0101.orv")) << out.str();

    const std::string aFile = folder + "/ORV3_1_120-0101.orv";
    EXPECT_EQ(Run({"backup", "--all", aFile}), kCliFailed);
    EXPECT_EQ(err.str().rfind(aFile + ": ", 0), 0U) << err.str();
    EXPECT_EQ(out.str(), "") << "nothing is backed up";

    const std::string missing = dir.File("no-such-folder/tank.orv");
    EXPECT_EQ(Run({"backup", missing, "--address", "1"}), kCliFailed);
    EXPECT_NE(err.str().find(missing + ": "), std::string::npos) << err.str();
    std::istringstream yes("y\n");
    EXPECT_EQ(Run({"restore", missing, "--address", "1"}, &yes), kCliFailed);
    EXPECT_NE(err.str().find(missing + ": "), std::string::npos) << err.str();

    const std::string unsupported = LoadString(str::kUnsupportedInstrument);
    EXPECT_EQ(Run({"diff", aFile, "--address", "10"}), 2);
    EXPECT_NE(err.str().find(unsupported), std::string::npos) << err.str();
    EXPECT_EQ(Run({"backup", dir.File("io.orv"), "--address", "10"}), kCliFailed);
    EXPECT_EQ(err.str(), unsupported + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("io.orv")));
    EXPECT_EQ(Run({"restore", aFile, "--address", "10", "--yes"}), kCliFailed);
    EXPECT_EQ(err.str(), unsupported + "\n");
}

TEST_F(CliSetUpFiles, DiffFindsTheChangeAndRestoreUndoesIt) {
    const auto orv = Place("orv3", 1);
    const std::string path = dir.File("tank.orv");
    ASSERT_EQ(Run({"backup", path, "--address", "1", "--info", "Tank 1\\nsilo B"}), kCliOk)
        << err.str();
    EXPECT_NE(test::ReadBytes(path).find("[USER_INFO]\r\nTank 1\r\nsilo B\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(Run({"diff", path, "--address", "1"}), kCliOk);
    EXPECT_EQ(out.str(), "");

    const int capacity = orv->FirstNormalSetup() + 2 * orv_slot::kCapacity;
    const float before = orv->Float(capacity);
    orv->SetFloat(capacity, 2500.0F);
    EXPECT_EQ(Run({"diff", path, "--address", "1"}), 1);
    EXPECT_EQ(out.str(), "Capacity:\t1000.0\t2500.0\n");

    // Without a terminal the restore's question is refused and nothing is written.
    orv->ClearLog();
    EXPECT_EQ(Run({"restore", path, "--address", "1"}), kCliUsage);
    EXPECT_TRUE(orv->Writes().empty());
    EXPECT_EQ(orv->Float(capacity), 2500.0F);

    std::istringstream yes("y\n");
    EXPECT_EQ(Run({"restore", path, "--address", "1"}, &yes), kCliOk) << err.str();
    EXPECT_EQ(orv->Float(capacity), before);
    EXPECT_NE(err.str().find("Restore operation successful !"), std::string::npos) << err.str();
    orv->SetFloat(capacity, 2500.0F);
    EXPECT_EQ(Run({"restore", path, "--address", "1", "--yes"}), kCliOk) << err.str();
    EXPECT_EQ(orv->Float(capacity), before);
    EXPECT_EQ(Run({"diff", path, "--address", "1"}), kCliOk);

    EXPECT_EQ(Run({"restore", path}), kCliUsage);
    EXPECT_NE(err.str().find("restore needs --address N"), std::string::npos);
    EXPECT_EQ(Run({"read", "1", "40001", "1", "--info", "x"}), kCliUsage);
}

// An instrument left in its restore state by a restore that was cut off, holding part of a file:
// the restore sends it back to its previous set-up and says so, and the next one restores.
TEST_F(CliSetUpFiles, RestoreTellsOfAnEarlierRestoreThatWasCutOff) {
    const auto orv = Place("orv3", 1);
    const std::string path = dir.File("tank.orv");
    ASSERT_EQ(Run({"backup", path, "--address", "1"}), kCliOk) << err.str();
    const int capacity = orv->FirstNormalSetup() + 2 * orv_slot::kCapacity;
    const float inFile = orv->Float(capacity);
    orv->SetFloat(capacity, 2500.0F);
    ASSERT_TRUE(sim::wire::Command(bus, 1, 101).Ok());
    ASSERT_TRUE(sim::wire::WriteFloat(bus, 1, capacity, 1750.0F).Ok());
    orv->ClearLog();

    EXPECT_EQ(Run({"restore", path, "--address", "1", "--yes"}), kCliFailed);
    EXPECT_NE(err.str().find("Restore operation failed !\nThe instrument was still in the restore "
                             "state of an earlier restore; it has returned to its previous set-up. "
                             "Start the restore again.\n"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("err. 130"), std::string::npos) << err.str();
    EXPECT_EQ(orv->State(), sim::state::kNormal);
    EXPECT_EQ(orv->Float(capacity), 2500.0F) << "the set-up before the cut-off restore";

    EXPECT_EQ(Run({"restore", path, "--address", "1", "--yes"}), kCliOk) << err.str();
    EXPECT_EQ(orv->Float(capacity), inFile);
}

// A MIV's activities and texts are compared too; a line that cannot be opened is trouble (2),
// never "they differ".
TEST_F(CliSetUpFiles, DiffComparesBatchValuesAndTextsAndLineTroubleIsTwo) {
    const auto miv = bus.Add(3, sim::MakeMivInstrument(3));
    std::vector<std::string> texts(sim::miv_reg::kStringSetupCount, "");
    texts[0] = "Fill tank";
    miv->SetStringGroup(sim::miv_reg::kFirstStringSetup, texts);
    const int waitTime = sim::miv_reg::kFirstBatchSetup + 2 * miv_batch::Slot(2, 11);
    miv->SetFloat(waitTime, 2.0F);
    const std::string path = dir.File("line3.miv");
    ASSERT_EQ(Run({"backup", path, "--address", "3"}), kCliOk) << err.str();
    EXPECT_EQ(Run({"diff", path, "--address", "3"}), kCliOk) << out.str() << err.str();

    miv->SetFloat(waitTime, 7.5F);
    texts[0] = "Empty tank";
    miv->SetStringGroup(sim::miv_reg::kFirstStringSetup, texts);
    EXPECT_EQ(Run({"diff", path, "--address", "3"}), 1);
    // Register order: the batch value (41400 + 2 x 40), then the first text (44600).
    EXPECT_EQ(out.str(), "2:Wait time:\t2.0\t7.5\n1: Activity name:\tFill tank\tEmpty tank\n");

    line.SetOpenFailure(OpenError::Other, "adapter gone");
    EXPECT_EQ(Run({"diff", path, "--address", "3"}), 2);
    line.SetOpenFailure(OpenError::None, "");
}

// A backup compared at once with its instrument finds nothing, for every simulated type that has
// a set-up: also the ORV 5P, whose display contrast the file keeps as "Not used" with 0.
class CliBackupThenDiff : public CliSetUpFiles,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(CliBackupThenDiff, FindsNoDifference) {
    Place(GetParam(), 1);
    const std::string path = dir.File("backup.set");
    ASSERT_EQ(Run({"backup", path, "--address", "1"}), kCliOk) << err.str();
    EXPECT_EQ(Run({"diff", path, "--address", "1"}), kCliOk) << out.str() << err.str();
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(SimulatedTypes, CliBackupThenDiff,
                         ::testing::Values("orv3", "orv5p", "miv3", "zun3"));

// A file of another family or type is refused as the restore refuses it (status 2, nothing
// listed); the ORV 3 file that the restore takes into an ORV 5P after a question is compared.
TEST_F(CliSetUpFiles, DiffRefusesAFileOfAnotherFamilyOrType) {
    Place("zun3", 4);
    Place("orv3", 1);
    Place("orv5p", 2);
    const std::string zun = dir.File("zun.zun");
    const std::string orv = dir.File("orv.orv");
    ASSERT_EQ(Run({"backup", zun, "--address", "4"}), kCliOk) << err.str();
    ASSERT_EQ(Run({"backup", orv, "--address", "1"}), kCliOk) << err.str();
    struct Case {
        std::string file;
        const char* address;
        int status;
        const char* message; // the restore's refusal, "" for none
    } const cases[] = {
        {zun, "1", 2, "Selected file is not a valid ORV 3 set-up file"},
        {zun, "2", 2, "Selected file is not a valid ORV 5 set-up file"},
        {orv, "4", 2, "Selected file is not a valid ZUN set-up file"},
        {orv, "2", -1, ""},
    };
    for (const Case& c : cases) {
        const int status = Run({"diff", c.file, "--address", c.address});
        if (c.status >= 0) {
            EXPECT_EQ(status, c.status) << c.file << " at " << c.address;
            EXPECT_EQ(out.str(), "") << c.file << " at " << c.address;
        } else {
            EXPECT_NE(status, 2) << c.file << " at " << c.address << ": " << err.str();
        }
        if (*c.message != '\0') {
            EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        }
    }
}

} // namespace
} // namespace pondix
