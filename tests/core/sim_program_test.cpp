// The pondix-sim program's command line, and the program itself serving a line.
#include "scripted_line.h"
#include "sim/command_line.h"
#include "sim/families.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// Tests the simulator's argument parsing and, as a separate process, the built program itself.
// ParseSimCommandLine turns arguments into a line description, which BuildBus turns into a bus of
// instruments; the refusal cases match only a part of each error message. The process test spawns
// pondix-sim with its standard output on a pipe and reads the device path from the first line. It
// exchanges one request over that device in raw mode, then sends SIGTERM and expects a zero exit
// status. Child kills and reaps the process if the test stops early, and environ is passed so the
// child inherits this process's environment.
extern char** environ;

namespace pondix::sim {
namespace {

TEST(SimCommandLine, AcceptsInstrumentsAndOptions) {
    // Options may come between instruments; --wait-for-start 4 applies to the instrument at
    // address 4.
    const auto result = ParseSimCommandLine(
        {"orv3@1", "--baud", "19200", "zun3@4", "io@10", "--wait-for-start", "4"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.line.baud, 19200);
    ASSERT_EQ(result.line.instruments.size(), 3U);
    EXPECT_EQ(result.line.instruments[1].type, "zun3");
    EXPECT_EQ(result.line.instruments[1].address, 4);

    Bus bus;
    BuildBus(result.line, bus);
    EXPECT_EQ(bus.Addresses(), (std::vector<int>{1, 4, 10}));
    // The instrument named by --wait-for-start is in state 1, the others in state 2.
    EXPECT_EQ(bus.Get<StandardInstrument>(4)->State(), 1);
    EXPECT_EQ(bus.Get<StandardInstrument>(1)->State(), 2);

    const auto demo = ParseSimCommandLine({"--demo", "uxa3@11", "--wait-for-start", "1"});
    ASSERT_TRUE(demo.ok) << demo.error;
    Bus demoBus;
    BuildBus(demo.line, demoBus);
    // --demo brings instruments at 1 to 5 and 10, next to uxa3 at 11, so --wait-for-start 1
    // reaches a demo instrument.
    EXPECT_EQ(demoBus.Addresses(), (std::vector<int>{1, 2, 3, 4, 5, 10, 11}));
    EXPECT_EQ(demoBus.Get<StandardInstrument>(1)->State(), 1);
    EXPECT_TRUE(ParseSimCommandLine({"--help"}).line.help);

    // A schedule of loads goes to the scales it names.
    const auto loads = ParseSimCommandLine(
        {"orv3@1", "--load", "1:0.5:250", "--settle", "300", "--load", "1:2:0"});
    ASSERT_TRUE(loads.ok) << loads.error;
    Bus loadBus;
    BuildBus(loads.line, loadBus);
    auto scale = loadBus.Get<WeighingInstrument>(1);
    // With noise off and the weight and swing reset, Weight shows only the scheduled loads.
    scale->SetNoise(0);
    scale->SetWeight(0.0);
    scale->SetSwing(0.0, 1000);
    EXPECT_NEAR(scale->Weight(), 0.0, 1e-9);
    // Advance is cumulative: 800 ms puts the clock at 0.8 s, the end of the 300 ms settle after
    // the 0.5 s load. The next 1500 ms reach 2.3 s, after the 0 load at 2 s.
    scale->Advance(800);
    EXPECT_NEAR(scale->Weight(), 250.0, 1e-9) << "put on at 0.5 s, settled 300 ms later";
    scale->Advance(1500);
    EXPECT_NEAR(scale->Weight(), 0.0, 1e-9) << "taken off at 2 s";

    const auto tcp = ParseSimCommandLine({"orv3@1", "--tcp", "4001", "--bind", "0.0.0.0"});
    ASSERT_TRUE(tcp.ok) << tcp.error;
    EXPECT_EQ(tcp.line.tcpPort, 4001);
    EXPECT_EQ(tcp.line.bindAddress, "0.0.0.0");
    // Without --tcp or --mbtcp the port is -1.
    EXPECT_EQ(ParseSimCommandLine({"orv3@1"}).line.tcpPort, -1) << "a pseudo-terminal by default";
    // --mbtcp sets the port like --tcp and also marks the Modbus TCP form; --tcp alone leaves it
    // unmarked.
    const auto gateway = ParseSimCommandLine({"--mbtcp", "0", "orv3@1"});
    ASSERT_TRUE(gateway.ok) << gateway.error;
    EXPECT_EQ(gateway.line.tcpPort, 0);
    EXPECT_TRUE(gateway.line.modbusTcp);
    EXPECT_FALSE(tcp.line.modbusTcp);
    // Where a TCP port is served from unless told otherwise.
    EXPECT_NE(SimUsage().find("--bind ADDRESS          the IPv4 address --tcp or --mbtcp listens "
                              "on (default 127.0.0.1,"),
              std::string::npos)
        << SimUsage();
}

TEST(SimCommandLine, RefusesBadArgumentsWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message; // part of the error
    };
    // 0 and 248 lie outside 1 to 247, and "1x" is not read as 1. --demo takes address 4 itself, so
    // zun3@4 clashes with it. A negative --load time, a missing field or a non-number mass all
    // give the same message.
    const Case cases[] = {
        {{}, "No instruments given"},
        {{"orv3"}, "is not TYPE@ADDRESS"},
        {{"orv9@1"}, "Unknown instrument type 'orv9'"},
        {{"orv3@0"}, "not an address from 1 to 247"},
        {{"orv3@248"}, "not an address from 1 to 247"},
        {{"orv3@1x"}, "not an address from 1 to 247"},
        {{"orv3@1", "zun3@1"}, "Address 1 is used twice"},
        {{"--demo", "zun3@4"}, "Address 4 is used twice"},
        {{"orv3@1", "--baud"}, "--baud needs a baud rate"},
        {{"orv3@1", "--baud", "1000"}, "Unsupported baud rate '1000'"},
        {{"orv3@1", "--wait-for-start", "2"}, "no instrument at that address"},
        {{"orv3@1", "--link"}, "--link needs a path"},
        {{"orv3@1", "--fast"}, "Unknown option '--fast'"},
        {{"orv3@1", "--load", "1:5"}, "--load needs ADDR:SECONDS:MASS"},
        {{"orv3@1", "--load", "1:-1:5"}, "--load needs ADDR:SECONDS:MASS"},
        {{"orv3@1", "--load", "1:1:x"}, "--load needs ADDR:SECONDS:MASS"},
        {{"orv3@1", "--load", "2:1:5"}, "--load 2: no weighing instrument"},
        {{"io@10", "--load", "10:1:5"}, "--load 10: no weighing instrument"},
        {{"orv3@1", "--settle", "-3"}, "--settle needs a time"},
        {{"orv3@1", "--tcp"}, "--tcp needs a TCP port from 0 to 65535"},
        {{"orv3@1", "--tcp", "65536"}, "--tcp needs a TCP port from 0 to 65535"},
        {{"orv3@1", "--tcp", "-1"}, "--tcp needs a TCP port from 0 to 65535"},
        {{"orv3@1", "--tcp", "4001", "--link", "/tmp/x"}, "it does not go with --tcp"},
        {{"orv3@1", "--bind", "0.0.0.0"}, "--bind goes with --tcp"},
        {{"orv3@1", "--mbtcp"}, "--mbtcp needs a TCP port from 0 to 65535"},
        {{"orv3@1", "--mbtcp", "502", "--tcp", "4001"}, "give one of them, once"},
        {{"orv3@1", "--mbtcp", "0", "--link", "/tmp/x"}, "it does not go with --tcp or --mbtcp"},
    };
    // Each case must be refused, and its message need only contain the expected part.
    for (const auto& c : cases) {
        const auto result = ParseSimCommandLine(c.args);
        EXPECT_FALSE(result.ok) << c.message;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

// Ends the child whatever happens to the test.
struct Child {
    pid_t pid = 0;
    // kill, then waitpid, so no zombie is left. The test sets pid to 0 once it has reaped the
    // child itself, which makes this do nothing.
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The program as a user starts it: its first line names the device, it answers there, and it
// ends cleanly on SIGTERM.
TEST(SimProgram, ServesItsDeviceUntilTerminated) {
    // PONDIX_BINARY_DIR is given by the build; the test is skipped when the program was not built.
    const std::string program = std::string(PONDIX_BINARY_DIR) + "/sim/pondix-sim";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "pondix-sim is not built";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child's copy of the read
    // end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {program, "orv3@1", "zun3@4"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    ASSERT_EQ(posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    // The parent then closes its own write end, so a read on out[0] ends once the child closes its
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // The first line, within a deadline.
    std::string path;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads one byte at a time up to the newline, so nothing past the first line is consumed. The
    // 100 ms polls keep the 5-second deadline checked, and a failed read ends the loop.
    while (path.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        if (::read(out[0], &c, 1) != 1)
            break;
        path += c;
    }
    // Without any output there is no path to open. pop_back then drops the trailing newline.
    ASSERT_FALSE(path.empty());
    path.pop_back();

    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << path;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    // Addressed to 4, the zun3 on the command line; the whole frame must go out in one write.
    const auto request = test::HexBytes("04 03 00 00 00 01", true);
    ASSERT_EQ(::write(fd, request.data(), request.size()), 8);
    test::Bytes reply;
    // Collects the 7-byte reply across reads, sharing the deadline of the first line.
    while (reply.size() < 7 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        std::uint8_t buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        reply.insert(reply.end(), buffer, buffer + n);
    }
    ::close(fd);
    EXPECT_EQ(test::HexText(reply), test::HexText(test::HexBytes("04 03 02 07 D4", true)));

    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    // Reaped here, so the Child destructor must not kill or wait on this pid again.
    child.pid = 0;
    // A clean end means a normal exit with status 0, not a death by the signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(out[0]);
}

} // namespace
} // namespace pondix::sim
