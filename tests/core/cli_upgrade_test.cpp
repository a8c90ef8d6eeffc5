// pondix-cli's software upgrade commands on the simulated line: a file's information, an upgrade
// with its progress, the questions with and without a terminal, the keys, and the default set-up.
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "instrument/registers.h"
#include "resources/string_table.h"
#include "setup_file_test_support.h"
#include "sim_upgrade_fixture.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/software_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace pondix {
namespace {

// Each test starts with a simulated orv3 instrument placed as 1, the settings naming kPort as the
// comm port, and the program image written to a temporary .hex file that the commands read.
class CliUpgrade : public test::SimUpgradeFixture {
protected:
    static constexpr const char* kPort = "/dev/ttySIM1";

    void SetUp() override {
        // The bus takes its time in milliseconds from the same virtual clock the commands wait on,
        // so the instrument's timing moves with the master's waits.
        bus.SetClock([this] { return clock.NowMicros() / 1000; });
        orv = Place("orv3", 1);
        // kPort is the only port listed and is also the stored choice, so the commands need no
        // --port.
        ports.SetPorts({{kPort, "simulated"}});
        settings.SetText(kCommSection, kComPortValue, kPort);
        image = test::Orv3ProgramImage();
        imagePath = dir.File("orv3.hex");
        test::WriteBytes(imagePath, std::string(image.begin(), image.end()));
    }

    int Run(const std::vector<std::string>& args) {
        // Both streams are emptied before each run, so a check sees only that run's output. Tests
        // that call RunCli directly skip this, and their output accumulates.
        out.str("");
        err.str("");
        return RunCli(args, services, out, err);
    }

    std::shared_ptr<sim::StandardInstrument> orv;
    sim::Bytes image;
    test::TempDir dir;
    std::string imagePath;
    std::ostringstream out;
    std::ostringstream err;
    // Questions and progress written through this prompter land in err.
    StreamPrompter messages{err};
    // Declared after messages, because members are built in declaration order and services is
    // given messages.
    CliServices services{settings, ports, line, clock, messages};
};

TEST_F(CliUpgrade, SoftwareShowsTheFilesInformationOrRefusesIt) {
    // The checksum text comes from the parser, so the expected line follows the image without
    // writing the value out.
    const SoftwareFile file = ParseSoftwareFile(image);
    EXPECT_EQ(Run({"software", imagePath}), kCliOk) << err.str();
    EXPECT_EQ(out.str(), "Instrument type: ORV 3 (32Kb)\nApplication program: ORV3-108 (V1.08, "
                         "01.06.24, Chk=" +
                             file.application.checksumText + ", Sv=1, Sd=3)\n");
    EXPECT_EQ(err.str(), "");
    // software reads only the file and never opens the line.
    EXPECT_TRUE(line.Exchanges().empty()) << "no line is opened";

    const std::string broken = dir.File("broken.bin");
    // 1002 copies of one byte value do not parse as a software file. The message is string 10800
    // prefixed with the file's path.
    test::WriteBytes(broken, std::string(1002, '\x11'));
    EXPECT_EQ(Run({"software", broken}), kCliFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), broken + ": " + LoadString(10800) + "\n") << "the message names the file";
    EXPECT_EQ(Run({"software", dir.File("missing.hex")}), kCliFailed);
    // For a file that does not exist, the system's error text is passed on.
    EXPECT_NE(err.str().find("No such file or directory"), std::string::npos) << err.str();
}

// A program name with control characters (a file's, or an instrument's) cannot clear or retitle
// the terminal: there they are written as visible escapes; into a pipe they go as they are.
TEST_F(CliUpgrade, ProgramNamesShowControlCharactersAsEscapesOnATerminal) {
    sim::ProgramFacts program = test::Orv3Program();
    // The name carries an escape sequence and a bell character.
    program.name = "X\x1B[2J\x07";
    sim::ProgramImageFacts facts;
    facts.program = program;
    facts.size = 0x2000;
    facts.startAddress = 0x10000;
    const sim::Bytes named = sim::MakeProgramImage(facts);
    const std::string path = dir.File("named.hex");
    test::WriteBytes(path, std::string(named.begin(), named.end()));

    EXPECT_EQ(Run({"software", path}), kCliOk) << err.str();
    // out is not a terminal by default, so the name is written byte for byte.
    EXPECT_NE(out.str().find("Application program: X\x1B[2J\x07 ("), std::string::npos)
        << "not a terminal";
    // Once out is a terminal, each control character is written as a backslash-x hex escape, and
    // no raw ESC byte remains.
    services.outIsTerminal = true;
    EXPECT_EQ(Run({"software", path}), kCliOk) << err.str();
    EXPECT_NE(out.str().find("Application program: X\\x1B[2J\\x07 ("), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find('\x1B'), std::string::npos);

    // upgrade prints program information too, and with out still a terminal none of it holds a raw
    // ESC or BEL.
    EXPECT_EQ(Run({"upgrade", path, "--address", "1", "--yes", "--demo-keys"}), kCliOk)
        << err.str();
    EXPECT_NE(out.str().find("Application program: X\\x1B[2J\\x07 ("), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find('\x1B'), std::string::npos);
    EXPECT_EQ(out.str().find('\x07'), std::string::npos);
}

TEST_F(CliUpgrade, UpgradeWithYesAndTheDemonstrationKeys) {
    // --yes answers the question and --demo-keys supplies the boot loader keys, so neither a
    // terminal nor stored keys are needed.
    EXPECT_EQ(Run({"upgrade", imagePath, "--address", "1", "--yes", "--demo-keys"}), kCliOk)
        << err.str();
    // The flash is compared at 0x10000, the start address the images in these tests use.
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));
    // After the restart the instrument has left its boot loader.
    EXPECT_FALSE(orv->InBootLoader());
    const std::string output = out.str();
    // rfind at position 0 is a starts-with test: the file's information comes first, and the
    // instrument's own program information appears later in the output.
    EXPECT_EQ(output.rfind("Instrument type: ORV 3 (32Kb)\nApplication program: ORV3-108", 0), 0U)
        << output;
    EXPECT_NE(output.find("Instrument type: ORV 3 (512Kb)\nApplication program: ORV3-107"),
              std::string::npos)
        << output;
    const std::string progress = err.str();
    // Each progress string is passed through ConsoleText before the search, the form in which the
    // command writes it.
    for (const int id : {10803, 10804, 10805, 10806, 10808, 10809})
        EXPECT_NE(progress.find(ConsoleText(LoadString(id))), std::string::npos) << id;
    EXPECT_NE(progress.find("Yes (--yes)"), std::string::npos);
    // 256 pieces: the bar is last moved at position 260 of 281.
    EXPECT_NE(progress.find("[####################################....] 92%\nRestarting"),
              std::string::npos)
        << progress;
    // Without a terminal the bar is never redrawn in place, so no carriage return appears.
    EXPECT_EQ(progress.find('\r'), std::string::npos) << "no terminal: a line every 10 %";
    // Keys taken from --demo-keys are not written into the settings.
    EXPECT_EQ(settings.Contains(kBootLoaderSection, "InitiationKey"), false) << "nothing stored";
}

TEST_F(CliUpgrade, QuestionsGoToTheTerminalAndAreRefusedWithoutOne) {
    // No terminal, no --yes: the question is refused and nothing is written.
    EXPECT_EQ(Run({"upgrade", imagePath, "--address", "1", "--demo-keys"}), kCliUsage);
    // Refusal is a usage status, not a failure, and the message names both ways to answer.
    EXPECT_NE(err.str().find("answer on a terminal, or give --yes"), std::string::npos)
        << err.str();
    EXPECT_EQ(Run({"default-setup", "--address", "1", "--demo-keys"}), kCliUsage);
    // Neither refused run sent a write to the instrument.
    EXPECT_FALSE(AnyWriteSent());

    // On a terminal "n" stops and "y" goes on; the bar is drawn over itself there.
    std::istringstream answers("n\ny\ny\n");
    // The three answers are used in order by the next three runs: "n" for the first default
    // set-up, "y" for the second and "y" for the upgrade.
    services.terminal = &answers;
    services.errIsTerminal = true;
    // Answering "n" gives kCliFailed, and the instrument's count of default set-ups stays at zero.
    EXPECT_EQ(Run({"default-setup", "--address", "1", "--demo-keys"}), kCliFailed);
    // "[y/N]" shows No as the default answer.
    EXPECT_NE(err.str().find("[y/N] "), std::string::npos);
    EXPECT_EQ(orv->DefaultSetUps(), 0);
    EXPECT_EQ(Run({"default-setup", "--address", "1", "--demo-keys"}), kCliOk) << err.str();
    EXPECT_EQ(orv->DefaultSetUps(), 1);
    EXPECT_NE(err.str().find("Default set-up operation successful!"), std::string::npos);
    EXPECT_EQ(Run({"upgrade", imagePath, "--address", "1", "--demo-keys"}), kCliOk) << err.str();
    // With err a terminal, the bar starts with a carriage return and is redrawn over itself.
    EXPECT_NE(err.str().find("\r[####"), std::string::npos);
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));
}

TEST_F(CliUpgrade, KeysComeFromTheSettingsAndMissingOnesAreNamed) {
    // Without --demo-keys and with nothing stored, the run fails and names every missing key with
    // its number of words.
    EXPECT_EQ(Run({"upgrade", imagePath, "--address", "1", "--yes"}), kCliFailed);
    EXPECT_NE(err.str().find("InitiationKey (4 words), EraseKey (3 words), RestartKey (4 words)"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(AnyWriteSent());

    // Once the keys are in the settings, no flag is needed, and the default set-up sends exactly
    // one write to its key register.
    PutDemoBootLoaderKeys(settings);
    EXPECT_EQ(Run({"default-setup", "--address", "1", "--yes"}), kCliOk) << err.str();
    EXPECT_EQ(WritesTo(*orv, reg::kDefaultSetUpKey).size(), 1U);
}

TEST_F(CliUpgrade, FailuresAndMisuse) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message; // part of standard error
    };
    // Rows: no address, an address above 247, no file, an option given to a command that does not
    // take it, and address 30, where nothing answers, which fails with a communication error.
    const Case cases[] = {
        {{"upgrade", imagePath, "--yes", "--demo-keys"}, kCliUsage, "upgrade needs --address N"},
        {{"upgrade", imagePath, "--address", "248", "--yes"},
         kCliUsage,
         "--address must be 1-247, not '248'"},
        {{"upgrade", "--address", "1"}, kCliUsage, "usage: pondix-cli upgrade FILE"},
        {{"read", "1", "40001", "1", "--address", "1"}, kCliUsage, "read takes no --address"},
        {{"software", imagePath, "--yes"}, kCliUsage, "software takes no --address"},
        {{"upgrade", imagePath, "--address", "30", "--yes", "--demo-keys"},
         kCliFailed,
         "Communication error !"},
    };
    for (const Case& c : cases) {
        // A failing row is named by its first and last arguments.
        EXPECT_EQ(Run(c.args), c.status) << c.args[0] << " " << c.args.back();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // No row, not even the one that reached the line, wrote to the instrument.
    EXPECT_FALSE(AnyWriteSent());
}

// The silence the master keeps before each request is where the line is cut.
class CuttingClock : public test::VirtualClock {
public:
    // Called before each busy wait, which the master keeps before every request.
    std::function<void()> beforeRequest;
    // The hook runs before the wait, so a change it makes is already in place when the request
    // that follows goes out.
    void BusyWaitMs(int ms) override {
        if (beforeRequest)
            beforeRequest();
        VirtualClock::BusyWaitMs(ms);
    }
};

TEST_F(CliUpgrade, LineSilentHalfwayLeavesTheInstrumentInItsBootLoader) {
    CuttingClock cutting;
    int requests = 0;
    cutting.beforeRequest = [&] {
        if (++requests == 150) // halfway through the programming
            bus.SetSilent(1, true);
    };
    // The bus follows the cutting clock too, so the bus and the master keep the same time.
    bus.SetClock([&] { return cutting.NowMicros() / 1000; });
    CliServices cut{settings, ports, line, cutting, messages};
    EXPECT_EQ(
        RunCli({"upgrade", imagePath, "--address", "1", "--yes", "--demo-keys"}, cut, out, err),
        kCliFailed);
    // The failure message warns that the instrument's program may be corrupt.
    EXPECT_NE(err.str().find("(PROGRAM IN INSTRUMENT MAY BE CORRUPT)"), std::string::npos)
        << err.str();
    // The instrument stays in its boot loader after the failed upgrade.
    EXPECT_TRUE(orv->InBootLoader());
}

// --backup: the set-up is in its file before anything goes to the boot loader, and after the
// upgrade the instrument's set-up is what the file holds (diff exits 0).
TEST_F(CliUpgrade, BackupFirstAndTheSetUpIsKeptAcrossTheUpgrade) {
    const std::string backup = dir.File("before.orv");
    CuttingClock watching;
    bool existedBeforeWrites = false;
    bool writesSeen = false;
    // writesSeen latches at the first write. existedBeforeWrites changes only until then, so it
    // ends holding the file's state at the last request before any write.
    watching.beforeRequest = [&] {
        writesSeen = writesSeen || AnyWriteSent();
        if (!writesSeen)
            existedBeforeWrites = std::filesystem::exists(backup);
    };
    bus.SetClock([&] { return watching.NowMicros() / 1000; });
    CliServices watched{settings, ports, line, watching, messages};
    EXPECT_EQ(
        RunCli({"upgrade", imagePath, "--address", "1", "--yes", "--demo-keys", "--backup", backup},
               watched, out, err),
        kCliOk)
        << err.str();
    EXPECT_TRUE(writesSeen) << "the boot loader was written to";
    EXPECT_TRUE(existedBeforeWrites) << "the backup was there before the first write";
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));
    // diff compares the file with the instrument; kCliOk means the set-up survived the upgrade.
    EXPECT_EQ(RunCli({"diff", backup, "--address", "1"}, watched, out, err), kCliOk)
        << out.str() << err.str();

    // The default set-up backs up first too.
    const std::string beforeDefault = dir.File("default.orv");
    EXPECT_EQ(RunCli({"default-setup", "--address", "1", "--yes", "--demo-keys", "--backup",
                      beforeDefault},
                     watched, out, err),
              kCliOk)
        << err.str();
    // The default set-up also leaves its backup file in place.
    EXPECT_TRUE(std::filesystem::exists(beforeDefault));
}

// A backup that cannot be written stops the upgrade and the default set-up before anything is
// sent to the instrument.
TEST_F(CliUpgrade, AFailedBackupSendsNothing) {
    // The folder does not exist, so the backup file cannot be created.
    const std::string nowhere = dir.File("missing-folder/before.orv");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"upgrade", imagePath, "--address", "1", "--yes", "--demo-keys",
                                   "--backup", nowhere},
          std::vector<std::string>{"default-setup", "--address", "1", "--yes", "--demo-keys",
                                   "--backup", nowhere}}) {
        SCOPED_TRACE(args[0]);
        // Each row starts with an empty exchange log.
        line.ClearExchanges();
        EXPECT_EQ(Run(args), kCliFailed);
        EXPECT_NE(err.str().find("The set-up could not be backed up, so"), std::string::npos)
            << err.str();
        EXPECT_FALSE(AnyWriteSent());
        EXPECT_FALSE(orv->InBootLoader());
    }
    // Neither row reached the flash.
    EXPECT_FALSE(FlashHolds(*orv, image, 0x10000));
    // scan refuses --backup as a usage error.
    EXPECT_EQ(Run({"scan", "--backup", "x"}), kCliUsage);
    EXPECT_NE(err.str().find("scan takes no --backup"), std::string::npos) << err.str();
}

TEST_F(CliUpgrade, HelpTellsTheCommands) {
    EXPECT_EQ(Run({"--help"}), kCliOk);
    for (const char* command : {"software FILE", "upgrade FILE --address N", "default-setup"})
        EXPECT_NE(out.str().find(command), std::string::npos) << command;
    EXPECT_EQ(Run({"upgrade", "--help"}), kCliOk);
    // The upgrade help names the settings section that holds the boot loader keys.
    EXPECT_NE(out.str().find("section [BootLoader]"), std::string::npos) << out.str();
}

} // namespace
} // namespace pondix
