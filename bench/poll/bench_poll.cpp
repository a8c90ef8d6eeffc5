// How long the user waits for the program while the main list polls six instruments. The real
// program runs offscreen against the simulator (pondix-sim --demo --baud, a process of its own)
// on a pseudo-terminal whose replies come at the pace of a line at the baud rate; a timer of the
// event loop due every 10 ms notes how late it fires, which is how late a key press or a menu would
// be handled. The program's processor time over the run gives its share of one core.
//
// Rows: "thread" is the program as it runs (the line on its own thread); "inline" works the line
// on the user-interface thread, every transaction inside the event loop, for comparison. "demo"
// is the program started with --demo, on its own simulated line at 115200 baud, with no other
// process: its "alone %" is what a demonstration costs while it sits idle.
//
// Usage: bench_poll [SECONDS per row, default 5] [BAUD] [thread|inline|demo]
#include "../support/sim_program.h"
#include "app/application_window.h"
#include "app/main_frame_window.h"
#include "app/splash_window.h"
#include "comm/comm_setup.h"
#include "instrument/instr_to_view_record.h"
#include "platform/port_lister.h"
#include "platform/qt_serial_line.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace pondix;

constexpr int kProbeMs = 10;

class BenchSettings : public SettingsStore {
public:
    int GetInt(const std::string& section, const std::string& name, int fallback) override {
        const auto it = ints_.find(section + "/" + name);
        return it == ints_.end() ? fallback : it->second;
    }
    std::string GetText(const std::string& section, const std::string& name,
                        const std::string& fallback) override {
        const auto it = texts_.find(section + "/" + name);
        return it == texts_.end() ? fallback : it->second;
    }
    bool Contains(const std::string& section, const std::string& name) override {
        return ints_.count(section + "/" + name) + texts_.count(section + "/" + name) > 0;
    }
    void SetInt(const std::string& section, const std::string& name, int value) override {
        ints_[section + "/" + name] = value;
    }
    void SetText(const std::string& section, const std::string& name,
                 const std::string& value) override {
        texts_[section + "/" + name] = value;
    }

private:
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> texts_;
};

class NoPorts : public PortLister {
public:
    std::vector<PortInfo> ListPorts() override { return {}; }
};

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The program's event loop, as QApplication::exec runs it, for a while.
void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double p50 = 0;
    double p90 = 0;
    double max = 0;
    double cpuShare = 0;
    double quietCpuShare = 0;
};

enum class Row { Thread, Inline, Demo };

const char* RowName(Row row) {
    switch (row) {
    case Row::Thread:
        return "thread";
    case Row::Inline:
        return "inline";
    case Row::Demo:
        return "demo";
    }
    return "";
}

Figures RunRow(int baud, Row row, int seconds) {
    BenchSettings settings;
    std::optional<SimProgram> sim;
    if (row != Row::Demo) {
        sim.emplace(PONDIX_SIM_PROGRAM, baud, false);
        settings.SetText(kCommSection, kComPortValue, sim->Device());
        settings.SetInt(kCommSection, kBaudValue, baud);
        for (const int address : DemoLine::kAddresses)
            settings.SetInt(kInstrToViewSection, std::to_string(address), 1);
    }
    NoPorts ports;
    QtSerialLine inlineLine;
    AppOverrides overrides{&settings, &ports};
    if (row == Row::Inline)
        overrides.line = &inlineLine; // worked on the user-interface thread
    CSplashWnd::EnableSplashScreen(false);
    CPondixApp app(overrides);
    QStringList arguments = {"pondix", "--nosplash"};
    if (row == Row::Demo)
        arguments << "--demo";
    if (!app.InitInstance(arguments)) {
        std::fprintf(stderr, "the program did not start\n");
        std::exit(1);
    }
    // The first polls find the instruments; the measurement starts after them.
    RunEventLoop(1000);

    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    qint64 due = clock.nsecsElapsed() + kProbeMs * 1'000'000LL;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        late.push_back(static_cast<double>(std::max<qint64>(now - due, 0)) / 1e6);
        due = now + kProbeMs * 1'000'000LL;
    });
    const double cpuBefore = ProcessCpuSeconds();
    probe.start(kProbeMs);
    RunEventLoop(seconds * 1000);
    probe.stop();
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    Figures figures;
    figures.cpuShare = (ProcessCpuSeconds() - cpuBefore) / wall * 100.0;
    // The program on its own: the probe's hundred wake-ups a second are the bench's, not the
    // program's.
    const double quietCpuBefore = ProcessCpuSeconds();
    QElapsedTimer quietClock;
    quietClock.start();
    RunEventLoop(seconds * 1000);
    figures.quietCpuShare = (ProcessCpuSeconds() - quietCpuBefore) /
                            (static_cast<double>(quietClock.nsecsElapsed()) / 1e9) * 100.0;
    std::sort(late.begin(), late.end());
    if (!late.empty()) {
        figures.p50 = late[late.size() / 2];
        figures.p90 = late[late.size() * 9 / 10];
        figures.max = late.back();
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    std::printf("Timer lateness while the list polls six instruments (%d s per row; targets: p90 "
                "<= 20 ms, max <= 50 ms)\n",
                seconds);
    std::printf("%-8s %-7s %9s %9s %9s %9s %9s\n", "baud", "line", "p50 ms", "p90 ms", "max ms",
                "CPU %", "alone %");
    // Optional: one baud rate, and "thread" or "inline", to run one row (e.g. under a profiler).
    const int onlyBaud = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string onlyLine = argc > 3 ? argv[3] : "";
    const struct {
        int baud;
        Row row;
    } rows[] = {{9600, Row::Thread},
                {9600, Row::Inline},
                {115200, Row::Thread},
                {115200, Row::Inline},
                {115200, Row::Demo}};
    for (const auto& r : rows) {
        if ((onlyBaud != 0 && r.baud != onlyBaud) ||
            (!onlyLine.empty() && onlyLine != RowName(r.row)))
            continue;
        const Figures f = RunRow(r.baud, r.row, seconds);
        std::printf("%-8d %-7s %9.1f %9.1f %9.1f %9.1f %9.1f\n", r.baud, RowName(r.row), f.p50,
                    f.p90, f.max, f.cpuShare, f.quietCpuShare);
        std::fflush(stdout);
    }
    return 0;
}
