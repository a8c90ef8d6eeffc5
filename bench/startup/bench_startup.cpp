// How long the user waits for the main window: the time from the start of the process to the end
// of the main window's first paint, for the program (pondix) against a bare Qt Widgets program
// whose main window has the same shape (bench_startup_bare: menu bar, tool bar, status bar, list).
//
// Both programs run as processes of their own with PONDIX_FIRST_PAINT set: each prints the
// monotonic clock when the first paint of its main window is done and quits; the bench notes the
// same clock just before it starts the process. The program runs as a user's does, on a line that
// opens (pondix-sim serving its demo instruments on a pseudo-terminal) with those instruments in
// the list, from settings of its own in a temporary folder. The programs take turns, so that a
// load of the machine meets them alike; on a machine busy with other work the spread says how far
// to trust the medians (a raised priority, nice -n -10 as root, narrows it).
//
// Rows: "splash" starts the program as a user does (its splash shows before the main window);
// "nosplash" starts it with --nosplash. The bare program is the same in both rows.
//
// The window system is the one the environment gives (QT_QPA_PLATFORM, or the display of
// DISPLAY); without a display the programs run offscreen.
//
// Columns: the spread of each program's times; "x bare" is its median over the bare window's, and
// "x bare run" the middle half (p25-p75) of its run-by-run ratios to the bare run beside it.
// "bare+libs" is the bare window linked with the Qt modules the program loads besides Widgets
// (serial port, printing): the share of the start-up that loading them takes.
//
// Usage: bench_startup [RUNS per program and row, default 15] [--also PROGRAM]
//   --also PROGRAM  times another build of pondix beside this one (before and after a change)
#include "../support/sim_program.h"
#include "comm/comm_setup.h"
#include "instrument/instr_to_view_record.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace pondix;

// The addresses of pondix-sim's demo line.
constexpr int kDemoAddresses[] = {1, 2, 3, 4, 5, 10};
constexpr int kBaudRate = 115200;
// A run that has not painted by then is taken as failed (a message box waiting for the user).
constexpr int kRunTimeoutMs = 20000;

std::int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The settings a user of the demo line has: the port, its rate, the instruments to view.
void WriteSettings(const std::string& configHome, const std::string& device) {
    QSettings settings(QString::fromStdString(configHome + "/Karvell/Pondix.conf"),
                       QSettings::IniFormat);
    settings.clear();
    const QString comm = QString::fromUtf8(kCommSection) + u'/';
    settings.setValue(comm + QString::fromUtf8(kComPortValue), QString::fromStdString(device));
    settings.setValue(comm + QString::fromUtf8(kBaudValue), kBaudRate);
    settings.setValue(comm + QString::fromUtf8(kParityValue), QStringLiteral("N"));
    for (const int address : kDemoAddresses)
        settings.setValue(QString::fromUtf8(kInstrToViewSection) + u'/' + QString::number(address),
                          1);
    settings.sync();
}

// Starts the program, waits for its first paint and for its end; the milliseconds from the start
// to the first paint, or a negative number when it did not paint.
double TimeFirstPaint(const char* program, const std::vector<const char*>& arguments) {
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const std::int64_t startNs = MonotonicNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // The window system's notes are not the bench's output.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::close(quiet);
        ::execv(program, argv.data());
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string text;
    const std::int64_t deadlineNs = startNs + std::int64_t{kRunTimeoutMs} * 1'000'000;
    for (;;) {
        const std::int64_t leftMs = (deadlineNs - MonotonicNs()) / 1'000'000;
        if (leftMs <= 0)
            break;
        pollfd readable{out[0], POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(leftMs)) <= 0)
            break;
        char buffer[256];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    ::kill(pid, SIGKILL); // no-op after a normal end
    ::waitpid(pid, nullptr, 0);
    const std::string key = "first-paint-ns ";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return -1;
    const long long paintNs = std::atoll(text.c_str() + at + key.size());
    return static_cast<double>(paintNs - startNs) / 1e6;
}

struct Spread {
    double median = 0;
    double p25 = 0;
    double p75 = 0;
    double min = 0;
    double max = 0;
};

double Quantile(const std::vector<double>& sorted, double q) {
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double part = position - static_cast<double>(below);
    return sorted[below] * (1 - part) + sorted[above] * part;
}

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75), values.front(),
            values.back()};
}

} // namespace

int main(int argc, char** argv) {
    int runs = 15;
    const char* other = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--also") == 0 && i + 1 < argc)
            other = argv[++i];
        else
            runs = std::max(3, std::atoi(argv[i]));
    }
    char folder[] = "/tmp/bench_startup.XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string configHome = std::string(folder) + "/config";
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::setenv("PONDIX_FIRST_PAINT", "1", 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");

    SimProgram sim(PONDIX_SIM_PROGRAM, kBaudRate, true);
    WriteSettings(configHome, sim.Device());

    std::printf("First paint of the main window, ms from the start of the process (%d runs each, "
                "window system %s; target: pondix <= 1.05 x bare)\n",
                runs, platform != nullptr ? platform : "of DISPLAY");
    std::printf("%-9s %-10s %8s %8s %8s %8s %8s %11s %11s\n", "start", "program", "median", "p25",
                "p75", "min", "max", "x bare", "x bare run");

    struct Row {
        const char* name;
        std::vector<const char*> arguments;
    };
    struct Program {
        const char* name;
        const char* path;
        bool takesRowArguments;
    };
    std::vector<Program> programs = {{"bare", BARE_WINDOW_PROGRAM, false},
                                     {"bare+libs", BARE_WITH_LIBS_PROGRAM, false},
                                     {"pondix", PONDIX_PROGRAM, true}};
    if (other != nullptr)
        programs.push_back({"--also", other, true});
    const Row rows[] = {{"splash", {}}, {"nosplash", {"--nosplash"}}};
    bool failed = false;
    for (const Row& row : rows) {
        const auto run = [&](const Program& program) {
            return TimeFirstPaint(program.path, program.takesRowArguments
                                                    ? row.arguments
                                                    : std::vector<const char*>{});
        };
        // One run each first: the files the programs load come into the page cache.
        for (const Program& program : programs) {
            WriteSettings(configHome, sim.Device());
            run(program);
        }
        std::vector<std::vector<double>> times(programs.size());
        for (int turn = 0; turn < runs && !failed; ++turn) {
            for (std::size_t i = 0; i < programs.size(); ++i) {
                // Every run starts from the same settings: the program keeps its window's place
                // when it quits.
                WriteSettings(configHome, sim.Device());
                const double ms = run(programs[i]);
                if (ms < 0) {
                    std::fprintf(stderr, "%s did not paint its main window\n", programs[i].path);
                    failed = true;
                    break;
                }
                times[i].push_back(ms);
            }
        }
        if (failed)
            break;
        const Spread bare = SpreadOf(times[0]);
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const Spread spread = SpreadOf(times[i]);
            std::vector<double> ratios;
            for (std::size_t turn = 0; turn < times[i].size(); ++turn)
                ratios.push_back(times[i][turn] / times[0][turn]);
            const Spread ratio = SpreadOf(ratios);
            std::printf("%-9s %-10s %8.1f %8.1f %8.1f %8.1f %8.1f %11.3f %5.3f-%5.3f\n",
                        i == 0 ? row.name : "", programs[i].name, spread.median, spread.p25,
                        spread.p75, spread.min, spread.max, spread.median / bare.median, ratio.p25,
                        ratio.p75);
        }
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
