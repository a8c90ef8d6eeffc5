// What reading a set-up file costs in time and memory as the file grows. A set-up file is a few
// kilobytes; a file that has grown by hand or by a fault must still be read in proportion to its
// size and in bounded memory. The benchmark writes files of 1 MB and 100 MB of short set-up lines
// into a temporary folder and reads each one three ways, every way in a process of its own so
// that its peak memory is its own:
//
//   check    open, check every section and read the identification (before a restore)
//   viewer   the listing the set-up file viewer shows (it holds the sections' text)
//   console  the listing of pondix-cli view, written out as it is read (to nowhere here)
//
// Usage: bench_files [MEGABYTES...]   (default 1 100)
#include "cli/cli_prompter.h"
#include "files/setup_file.h"
#include "files/setup_file_listing.h"
#include "instrument/instrument_info.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace pondix;

std::string ValueLine(int reg, const std::string& value, const std::string& label,
                      const std::string& text) {
    return std::to_string(reg) + "\t" + value + "\t" + label + "\t" + text + " \r\n";
}

// An ORV 3 file whose set-up section holds short value lines up to the size asked for.
void WriteFile(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "[FILE_ID]\r\n2009-03-02  14:05:09\r\n[End]\r\n[INSTR_ID]\r\n"
        << ValueLine(40200, "2001.000000", "Instrument type:", "ORV 3")
        << ValueLine(40202, "3.000000", "Program number:", "3")
        << ValueLine(40204, "12.000000", "Program version:", "12")
        << ValueLine(40208, "1234567.000000", "Serial number:", "123-4567")
        << ValueLine(40380, "41000.000000", "First normal set-up reg:", "41000")
        << ValueLine(40382, "3.000000", "Number of normal set-up:", "3")
        << ValueLine(40384, "41200.000000", "First special set-up reg:", "41200")
        << ValueLine(40386, "0.000000", "Number of special set-up:", "0")
        << ValueLine(40394, "7.000000", "Set-up version:", "7")
        << ValueLine(40396, "2.000000", "Set-up data version:", "2") << "[End]\r\n"
        << "[USER_INFO]\r\nTank 1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n[End]\r\n[SET_UP]\r\n";
    std::size_t written = static_cast<std::size_t>(out.tellp());
    for (int reg = 41000; written < bytes; reg += 2) {
        const std::string line = ValueLine(reg % 50000, "2.000000", "Decimals:", "2");
        out << line;
        written += line.size();
    }
    out << "[End]\r\n[FILE_OK]\r\n2009-03-02  14:05:12\r\n[End]\r\n";
}

struct Measure {
    double seconds = 0;
    long peakKb = 0;
    int result = -1;
};

// Runs the work in a child process: its time, its peak resident memory and its result.
Measure InChild(const std::function<int()>& work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        Measure m;
        m.result = work();
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        m.peakKb = usage.ru_maxrss;
        (void)!::write(fds[1], &m, sizeof m);
        ::_exit(0);
    }
    ::close(fds[1]);
    Measure m;
    if (::read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
        m = {};
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizesMb;
    for (int i = 1; i < argc; ++i)
        sizesMb.push_back(std::atoi(argv[i]));
    if (sizesMb.empty())
        sizesMb = {1, 100};

    char pattern[] = "/tmp/pondix-bench-files-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    StreamPrompter prompter(std::cerr);

    const Measure empty = InChild([] { return 0; });
    std::printf("a process doing nothing peaks at %.1f MB\n\n",
                static_cast<double>(empty.peakKb) / 1024.0);
    std::printf("%-8s %-8s %10s %12s %s\n", "file", "reading", "seconds", "peak MB", "result");
    for (const int mb : sizesMb) {
        const std::string path = (dir / ("bench" + std::to_string(mb) + ".orv")).string();
        WriteFile(path, static_cast<std::size_t>(mb) * 1024 * 1024);
        const std::function<int()> ways[] = {
            [&] {
                CSetUpFile file(prompter);
                file.SetFileName(path);
                if (file.OpenForRead(kNoOwner, true) != SetUpFileResult::Ok)
                    return -1;
                int result = static_cast<int>(file.Validate(true, kNoOwner));
                CInstrumentInfo info;
                if (result == 0)
                    result = info.ReadFromSetUpFile(file, true, kNoOwner);
                file.Close();
                return result;
            },
            [&] {
                CSetUpFile file(prompter);
                file.SetFileName(path);
                SetUpFileListing listing;
                return static_cast<int>(ReadSetUpFileListing(file, kNoOwner, listing));
            },
            [&] {
                std::size_t bytes = 0;
                const auto result = ListSetUpFile(
                    path, prompter, [&bytes](std::string_view piece) { bytes += piece.size(); });
                return bytes > 0 ? static_cast<int>(result) : -1;
            },
        };
        const char* names[] = {"check", "viewer", "console"};
        for (int w = 0; w < 3; ++w) {
            const Measure m = InChild(ways[w]);
            std::printf("%5d MB %-8s %10.3f %12.1f %s\n", mb, names[w], m.seconds,
                        static_cast<double>(m.peakKb) / 1024.0, m.result == 0 ? "ok" : "FAILED");
            std::fflush(stdout);
        }
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
