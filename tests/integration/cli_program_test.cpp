// pondix-cli as a user runs it, against pondix-sim serving its line: both built programs, started
// as processes, talking over a pseudo-terminal, a serial device server's TCP port or a Modbus TCP
// gateway's.
#include "setup/orv_setup.h"
#include "sim/families.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kCli = std::string(PONDIX_BINARY_DIR) + "/src/cli/pondix-cli";
const std::string kSim = std::string(PONDIX_BINARY_DIR) + "/sim/pondix-sim";

struct Finished {
    int status = -1; // exit status, -1 when it did not end by itself in time
    std::string out;
    std::string err;
};

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The environment of the test, with the user's settings folder moved to configHome, so that no
// saved line parameters of whoever runs the test come in.
std::vector<std::string> Environment(const std::string& configHome) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.emplace_back(*e);
    }
    env.push_back("HOME=" + configHome);
    env.push_back("XDG_CONFIG_HOME=" + configHome);
    return env;
}

// Runs the program to its end (at most 30 s) and collects what it wrote.
Finished RunProgram(std::vector<std::string> args, std::vector<std::string> env) {
    Finished finished;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return finished;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // No terminal to answer questions on, wherever the test is run from.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const auto argv = Pointers(args);
    const auto envp = Pointers(env);
    const int spawned =
        posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return finished;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    bool outOpen = true;
    bool errOpen = true;
    while ((outOpen || errOpen) && Clock::now() < deadline) {
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? finished.out : finished.err).append(buffer, static_cast<std::size_t>(n));
            else
                (i == 0 ? outOpen : errOpen) = false;
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    if (outOpen || errOpen)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (!outOpen && !errOpen && WIFEXITED(status))
        finished.status = WEXITSTATUS(status);
    return finished;
}

// pondix-sim for the length of a test; its first line names the device.
class Simulator {
public:
    explicit Simulator(std::vector<std::string> args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        args.insert(args.begin(), kSim);
        const auto argv = Pointers(args);
        const int spawned =
            posix_spawn(&pid_, kSim.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            pid_ = 0;
            ::close(out[0]);
            return;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        std::string line;
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char c = 0;
            if (::read(out[0], &c, 1) != 1)
                break;
            line += c;
        }
        ::close(out[0]);
        if (!line.empty() && line.back() == '\n')
            device_ = line.substr(0, line.size() - 1);
    }
    ~Simulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    const std::string& Device() const { return device_; }

private:
    pid_t pid_ = 0;
    std::string device_;
};

TEST(CliProgram, TalksToTheSimulatorProgram) {
    ASSERT_TRUE(std::filesystem::exists(kCli)) << kCli << " is not built";
    ASSERT_TRUE(std::filesystem::exists(kSim)) << kSim << " is not built";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto env = Environment(home.path().toStdString());

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"scan", "1-6"}, 0, "3\n4\n", ""},
        {{"read", "3", "40001", "1"}, 0, "2001\n", ""},
        {{"write", "4", "49001", "-2", "7"}, 0, "", ""},
        {{"read", "4", "49001", "2", "--format", "hex"}, 0, "FFFE\n0007\n", ""},
        {{"write", "3", "49010", "1.5", "--format", "modicon"}, 0, "", ""},
        {{"read", "3", "49010", "2", "--format", "u16"}, 0, "0\n16320\n", ""},
        {{"read", "3", "49010", "1", "--format", "modicon"}, 0, "1.5\n", ""},
        {{"read", "3", "45000", "1"},
         1,
         "",
         "COMMUNICATION ERROR\nIllegal data address (exception responce 02)\n"},
        {{"read", "7", "40001", "1", "--retries", "0"},
         1,
         "",
         "COMMUNICATION ERROR\nNo responce from slave\n"},
        {{"write", "3", "49001", "12a"}, 2, "", "Illegal character in entered value.\n"},
    };
    // The simulator serves its line on a pseudo-terminal, and on a loopback TCP port as a serial
    // device server (the port name it prints is what --port takes).
    for (const std::vector<std::string>& serving :
         {std::vector<std::string>{}, std::vector<std::string>{"--tcp", "0"},
          std::vector<std::string>{"--mbtcp", "0"}}) {
        std::vector<std::string> simArgs = serving;
        simArgs.insert(simArgs.end(), {"orv3@3", "zun3@4"});
        Simulator sim(simArgs);
        ASSERT_FALSE(sim.Device().empty());
        SCOPED_TRACE(sim.Device());
        const std::string scheme = serving.empty() ? "/" : serving[0].substr(2) + "://";
        EXPECT_EQ(sim.Device().rfind(scheme + (serving.empty() ? "" : "127.0.0.1:"), 0), 0U);
        for (const auto& c : cases) {
            std::vector<std::string> args = {kCli};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.insert(args.end(), {"--port", sim.Device()});
            const Finished run = RunProgram(args, env);
            EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << ": " << run.err;
            EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[1];
            EXPECT_EQ(run.err, c.err) << c.args[0] << " " << c.args[1];
        }
    }

    const Finished help = RunProgram({kCli, "--help"}, env);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pondix-cli"), std::string::npos);
    // Nothing was stored in the user's settings.
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << home.path().toStdString();
}

// The upgrade's prescribed waits (the boot loader's start, the erase) pass in real time in the
// program: over a pseudo-terminal and behind a Modbus TCP gateway alike.
class CliProgramSoak : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliProgramSoak, UpgradesTheSimulatorsInstrumentWithAnImageOfTheSimulator) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto env = Environment(home.path().toStdString());
    const std::string image = home.filePath("orv3-108.hex").toStdString();
    const Finished made = RunProgram({kSim, "--make-image", "orv3", image}, env);
    ASSERT_EQ(made.status, 0) << made.err;
    const Finished software = RunProgram({kCli, "software", image}, env);
    EXPECT_EQ(software.status, 0) << software.err;
    EXPECT_EQ(
        software.out.rfind("Instrument type: ORV 3 (24Kb)\nApplication program: ORV3-108 (", 0), 0U)
        << software.out;

    {
        Simulator sim(GetParam());
        ASSERT_FALSE(sim.Device().empty());
        SCOPED_TRACE(sim.Device());
        const std::vector<std::string> upgrade = {kCli, "upgrade", image,        "--address",
                                                  "1",  "--port",  sim.Device(), "--demo-keys"};
        // Without a terminal the question needs --yes.
        const Finished refused = RunProgram(upgrade, env);
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_NE(refused.err.find("give --yes"), std::string::npos) << refused.err;

        std::vector<std::string> yes = upgrade;
        yes.push_back("--yes");
        const Finished done = RunProgram(yes, env);
        EXPECT_EQ(done.status, 0) << done.err;
        EXPECT_NE(done.out.find("Instrument type: ORV 3 (512Kb)\nApplication program: ORV3-107"),
                  std::string::npos)
            << done.out;
        EXPECT_NE(done.err.find("Programming application program ........\n"), std::string::npos);
        EXPECT_NE(done.err.find("Software upgrade operation successful !\n"), std::string::npos)
            << done.err;

        // The instrument now runs the new program: its name at 43001-43004.
        const Finished name = RunProgram(
            {kCli, "read", "1", "43001", "4", "--format", "hex", "--port", sim.Device()}, env);
        EXPECT_EQ(name.out, "4F52\n5633\n2D31\n3038\n") << "ORV3-108";
    }
    EXPECT_TRUE(
        QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
        QStringList{"orv3-108.hex"})
        << "nothing stored in the settings";
}

INSTANTIATE_TEST_SUITE_P(Lines, CliProgramSoak,
                         ::testing::Values(std::vector<std::string>{"orv3@1"},
                                           std::vector<std::string>{"--mbtcp", "0", "orv3@1"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& line) {
                             return line.param.size() == 1 ? "PseudoTerminal" : "ModbusTcp";
                         });

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The register of the ORV's capacity, a set-up parameter the tests change by hand.
std::string CapacityRegister() {
    return std::to_string(pondix::sim::reg::kFirstNormalSetup + 2 * pondix::orv_slot::kCapacity);
}

// Changes the ORV's capacity as the instrument takes it: in its remote set-up mode, then saved.
void ChangeCapacity(const std::string& port, const std::string& address, const char* value,
                    const std::vector<std::string>& env) {
    const std::vector<std::vector<std::string>> steps = {
        {"coil", address, "100", "on"},
        {"write", address, CapacityRegister(), value, "--format", "float"},
        {"coil", address, "102", "on"}};
    for (std::vector<std::string> step : steps) {
        step.insert(step.begin(), kCli);
        step.insert(step.end(), {"--port", port});
        const Finished run = RunProgram(step, env);
        ASSERT_EQ(run.status, 0) << step[1] << ": " << run.err;
    }
}

// The full program behind a Modbus TCP gateway (the simulator serving as one): the scan, the
// backup of an ORV and a MIV (batch group and texts), a change the comparison finds, and the
// restore that undoes it.
TEST(CliProgram, ScansBacksUpAndRestoresBehindAModbusTcpGateway) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto env = Environment(home.path().toStdString());
    Simulator sim({"--mbtcp", "0", "orv3@1", "miv3@3"});
    ASSERT_EQ(sim.Device().rfind("mbtcp://127.0.0.1:", 0), 0U) << sim.Device();
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        args.insert(args.end(), {"--port", sim.Device()});
        return RunProgram(args, env);
    };

    const Finished scan = cli({"scan", "1-5"});
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(scan.out, "1\n3\n");
    const std::string orvFile = home.filePath("tank.orv").toStdString();
    const std::string mivFile = home.filePath("batcher.miv").toStdString();
    for (const auto& [address, file] : {std::pair{"1", orvFile}, std::pair{"3", mivFile}}) {
        const Finished backup = cli({"backup", file, "--address", address});
        EXPECT_EQ(backup.status, 0) << backup.err;
        const Finished same = cli({"diff", file, "--address", address});
        EXPECT_EQ(same.status, 0) << same.out << same.err;
    }
    EXPECT_NE(ReadFile(mivFile).find("[STR_SET_UP]"), std::string::npos);

    ChangeCapacity(sim.Device(), "1", "2500", env);
    const Finished changed = cli({"diff", orvFile, "--address", "1"});
    EXPECT_EQ(changed.status, 1) << changed.err;
    EXPECT_EQ(changed.out, "Capacity:\t1000.0\t2500.0\n");
    const Finished restore = cli({"restore", orvFile, "--address", "1", "--yes"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    const Finished back = cli({"diff", orvFile, "--address", "1"});
    EXPECT_EQ(back.status, 0) << back.out << back.err;
}

// The customer's instrument on the desk: the backup of one simulator, made after a change, loaded
// into a second simulator (--setup) gives that simulator the same set-up and identification; a
// simulator that did not load it differs, and one of another type refuses the file.
TEST(CliProgram, SimulatorLoadsABackupIntoItsInstrument) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto env = Environment(home.path().toStdString());
    const std::string file = home.filePath("customer.orv").toStdString();
    const auto cli = [&](const Simulator& sim, std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        args.insert(args.end(), {"--port", sim.Device()});
        return RunProgram(args, env);
    };
    const std::vector<std::string> readSerial = {"read", "", "40208", "1", "--format", "float"};
    auto serialOf = [&](const Simulator& sim, const char* address) {
        std::vector<std::string> args = readSerial;
        args[1] = address;
        return cli(sim, args).out;
    };

    std::string customerSerial;
    {
        Simulator customer({"orv3@1"});
        ASSERT_FALSE(customer.Device().empty());
        ChangeCapacity(customer.Device(), "1", "2500", env);
        const Finished backup = cli(customer, {"backup", file, "--address", "1"});
        ASSERT_EQ(backup.status, 0) << backup.err;
        customerSerial = serialOf(customer, "1");
        ASSERT_FALSE(customerSerial.empty());
    }

    Simulator desk({"orv3@7", "--setup", file});
    ASSERT_FALSE(desk.Device().empty());
    const Finished same = cli(desk, {"diff", file, "--address", "7"});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(serialOf(desk, "7"), customerSerial);

    Simulator plain({"orv3@7"});
    const Finished differs = cli(plain, {"diff", file, "--address", "7"});
    EXPECT_EQ(differs.status, 1) << differs.err;
    EXPECT_NE(serialOf(plain, "7"), customerSerial);

    Simulator demo({"--demo", "--setup", "1=" + file});
    const Finished demoSame = cli(demo, {"diff", file, "--address", "1"});
    EXPECT_EQ(demoSame.status, 0) << demoSame.out << demoSame.err;

    const Finished refused = RunProgram({kSim, "zun3@1", "--setup", file}, env);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("pondix-sim: " + file + ": Restore operation failed !\n", 0), 0U)
        << refused.err;
}

} // namespace

namespace {

// The line's settings found by pondix-cli against pondix-sim at 4800 baud: the simulator answers
// only while the line is set to 4800 (at each parity, which a pseudo-terminal cannot carry).
TEST(CliProgram, ScanAnyLineFindsTheSimulatorsBaudRate) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Simulator sim({"--baud", "4800", "orv3@2"});
    ASSERT_FALSE(sim.Device().empty());
    const Finished run =
        RunProgram({kCli, "scan", "--any-line", "--from", "2", "--to", "2", "--port", sim.Device()},
                   Environment(home.path().toStdString()));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const char parity : {'N', 'E', 'O'}) {
        const std::string word = parity == 'N' ? "none" : parity == 'E' ? "even" : "odd";
        expected += "4800 baud, parity " + word + "\n  Address 2: ORV 3, serial no. 120-0102\n" +
                    "  To use it: --baud 4800 --parity " + parity + "\n";
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find("300 baud, parity odd"), std::string::npos) << "every setting tried";
}

// What a program printed on standard output; "<program failed>" when it did not end with 0.
std::string ToolOutput(const std::vector<std::string>& args) {
    const Finished run = RunProgram(args, Environment("/nonexistent"));
    return run.status == 0 ? run.out : "<" + args[0] + " failed: " + run.err + ">";
}

std::string FileText(const std::filesystem::path& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// The service report of the demonstration's line, with silent addresses in the range and a name
// that is markup: every instrument is in it, its backups are set-up files, its page parses and
// shows the name as typed, and its PDF holds the serial numbers.
TEST(CliProgram, ReportOfTheDemoLineNamesEveryInstrumentAndBacksUpEachSetUp) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::vector<std::string> env = Environment(home.path().toStdString());
    Simulator sim({"--demo"});
    ASSERT_FALSE(sim.Device().empty());
    // The MIV's name register holds "<b>&" and blanks: "<b" ">&" "  " ...
    const Finished named = RunProgram({kCli, "write", "3", "44696", "15458", "15910", "8224",
                                       "8224", "8224", "8224", "--port", sim.Device()},
                                      env);
    ASSERT_EQ(named.status, 0) << named.err;

    const std::filesystem::path folder = home.path().toStdString() + "/service";
    const Finished run = RunProgram(
        {kCli, "report", folder.string(), "--from", "1", "--to", "11", "--port", sim.Device()},
        env);
    ASSERT_EQ(run.status, 0) << run.err;

    // A line per instrument found: address, type, serial number and its backup where it has one.
    std::vector<std::string> serials;
    std::vector<std::string> backups;
    std::vector<int> addresses;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(folder.string(), 0) == 0)
            continue; // the report's own files
        std::istringstream words(line);
        int address = 0;
        words >> address;
        addresses.push_back(address);
        std::vector<std::string> rest;
        for (std::string word; words >> word;)
            rest.push_back(word);
        ASSERT_GE(rest.size(), 2U) << line;
        const bool backedUp = rest.back().find('.') != std::string::npos;
        if (backedUp)
            backups.push_back(rest.back());
        serials.push_back(rest[rest.size() - (backedUp ? 2 : 1)]);
    }
    EXPECT_EQ(addresses, (std::vector<int>{1, 2, 3, 4, 5, 10})) << run.out;
    ASSERT_EQ(backups.size(), 4U) << "ORV 3, ORV 5P, MIV 3 and ZUN 3 have a set-up\n" << run.out;
    for (const std::string& backup : backups) {
        const Finished view = RunProgram({kCli, "view", (folder / backup).string()}, env);
        EXPECT_EQ(view.status, 0) << backup << ": " << view.err;
        EXPECT_NE(view.out.find("INSTRUMENT INFORMATION"), std::string::npos)
            << backup << ": " << view.out;
    }

    const std::string html = FileText(folder / "report.html");
    for (const char* type : {"ORV 3", "ORV 5P", "MIV 3", "ZUN 3", "PEL 3", "HOLM 3"})
        EXPECT_NE(html.find(type), std::string::npos) << type;
    EXPECT_NE(html.find("&lt;b&gt;&amp;"), std::string::npos) << "the MIV's name, escaped";
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    EXPECT_NE(html.find("Last 200 lines of traffic"), std::string::npos);
    // The silent addresses are rows: 6-9 as one, 11 as another.
    EXPECT_NE(html.find(">6-9</td><td colspan=\"5\">No answer<"), std::string::npos);
    EXPECT_NE(html.find(">11</td><td colspan=\"5\">No answer<"), std::string::npos);
    // Well-formed, and nothing outside the folder is linked.
    const std::string check =
        "import sys, xml.etree.ElementTree as E\n"
        "t = E.parse(sys.argv[1])\n"
        "links = [a.get('href') for a in t.iter('{http://www.w3.org/1999/xhtml}a')]\n"
        "assert all('/' not in l and ':' not in l for l in links), links\n"
        "print(len(links))\n";
    EXPECT_EQ(ToolOutput({"/usr/bin/python3", "-c", check, (folder / "report.html").string()}),
              "4\n");

    const std::string pdfText =
        ToolOutput({"/usr/bin/pdftotext", (folder / "report.pdf").string(), "-"});
    for (const std::string& serial : serials)
        EXPECT_NE(pdfText.find(serial), std::string::npos) << serial << " in\n" << pdfText;
    const std::string pdfInfo = ToolOutput({"/usr/bin/pdfinfo", (folder / "report.pdf").string()});
    EXPECT_NE(pdfInfo.find("Pages:"), std::string::npos) << pdfInfo;

    // Only the report's files went into the folder.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected = backups;
    expected.push_back("report.html");
    expected.push_back("report.pdf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);

    // A second report into the same folder is refused, and the folder stays as it is.
    const Finished again = RunProgram(
        {kCli, "report", folder.string(), "--from", "1", "--to", "1", "--port", sim.Device()}, env);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("is not empty"), std::string::npos) << again.err;
}

} // namespace
