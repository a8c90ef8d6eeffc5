// How long finding the line's settings takes: the finder asks every address from 1 to 247 at a
// setting, through the real serial layer on a pseudo-terminal, against the simulator serving at
// 19200 baud with instruments at 1, 2 and 3 (answering only while the line is set to 19200).
//
// Columns: the time the sweep took; the time its timing allows for (each silent address costs
// the silence before its request, the request and the short receive timeout of the main list);
// the wire limit, the least the sweep can take (the silence and the 8 request bytes at 11 bits a
// character, nobody answering); and the ratio of the time taken to the wire limit. An address
// that does not answer has to be waited for, so the ratio is far above 1 at any baud rate: the
// timeout is what a sweep costs, and the line can be no quicker than that.
//
// The last lines give the full sweep (all thirty settings over 1-247) by the timing, and with
// --full run it (about half an hour).
//
// Usage: bench_finder [--full] [SETTING ...]   (SETTING like 9600N, 19200E; default 9600N,
// 19200N, 115200N)
#include "cli/cli_prompter.h"
#include "comm/bus_address.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "procedure/procedure.h"
#include "selection/line_finder.h"
#include "sim/bus.h"
#include "sim/families.h"
#include "sim/pty_host.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace pondix;

constexpr int kSimulatorBaud = 19200;
constexpr int kAddresses = kLastAddress - kFirstAddress + 1;

// The line parameters come from the benchmark, not from anyone's settings.
class NoSettings : public SettingsStore {
public:
    int GetInt(const std::string&, const std::string&, int defaultValue) override {
        return defaultValue;
    }
    std::string GetText(const std::string&, const std::string&,
                        const std::string& defaultValue) override {
        return defaultValue;
    }
    bool Contains(const std::string&, const std::string&) override { return false; }
    void SetInt(const std::string&, const std::string&, int) override {}
    void SetText(const std::string&, const std::string&, const std::string&) override {}
};

class NoPorts : public PortLister {
public:
    std::vector<PortInfo> ListPorts() override { return {}; }
};

bool ParseSetting(const std::string& text, LineSetting& setting) {
    if (text.size() < 4)
        return false;
    setting.parity = text.back();
    setting.baudRate = std::atoi(text.substr(0, text.size() - 1).c_str());
    for (const int rate : kFinderBaudRates) {
        if (rate == setting.baudRate)
            return setting.parity == 'N' || setting.parity == 'E' || setting.parity == 'O';
    }
    return false;
}

double Seconds(std::int64_t micros) {
    return static_cast<double>(micros) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool full = false;
    std::vector<LineSetting> settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        LineSetting setting;
        if (arg == "--full") {
            full = true;
        } else if (ParseSetting(arg, setting)) {
            settings.push_back(setting);
        } else {
            std::fprintf(stderr, "bench_finder: '%s' is not a setting like 9600N\n", argv[i]);
            return 2;
        }
    }
    if (full)
        settings = FinderSettings();
    else if (settings.empty())
        settings = {{9600, 'N'}, {19200, 'N'}, {115200, 'N'}};

    sim::Bus bus;
    for (int address = 1; address <= 3; ++address)
        bus.Add(address, sim::MakeInstrument("orv3", address));
    sim::PtyHost::Options options;
    options.wireBaud = kSimulatorBaud;
    options.hearOnlyAtWireBaud = true;
    sim::PtyHost host(bus, options);
    std::string error;
    if (!host.Start(error)) {
        std::fprintf(stderr, "bench_finder: %s\n", error.c_str());
        return 1;
    }
    NoSettings store;
    NoPorts ports;
    CCommSetup setup(store, ports);
    setup.SetPortName(host.DevicePath());
    QtSerialLine line;
    SteadyClock clock;
    StreamPrompter prompter(std::cerr);
    CSerialComm comm(setup, line, clock, prompter);
    if (!comm.OpenPort())
        return 1;

    std::printf("The finder over addresses %d-%d, pseudo-terminal, simulator at %d baud with "
                "instruments at 1-3\n",
                kFirstAddress, kLastAddress, kSimulatorBaud);
    std::printf("%-24s %10s %10s %10s %9s %6s\n", "setting", "taken s", "timing s", "wire s",
                "ratio", "found");
    std::int64_t takenAll = 0;
    for (const LineSetting& setting : settings) {
        CLineFinder finder(comm, kFirstAddress, kLastAddress, {setting});
        const std::int64_t start = clock.NowMicros();
        if (RunProcedure(finder, clock) != ProcedureEnd::Done)
            return 1;
        const std::int64_t taken = clock.NowMicros() - start;
        takenAll += taken;
        const std::int64_t timing =
            SilentAddressMicros(setting, setup.AdditionalTimeoutMs()) * kAddresses;
        const std::int64_t wire = WireLimitMicros(setting, kAddresses);
        const std::size_t found =
            finder.Results().empty() ? 0 : finder.Results().front().instruments.size();
        std::printf("%-24s %10.1f %10.1f %10.2f %9.1f %6zu\n", LineSettingText(setting).c_str(),
                    Seconds(taken), Seconds(timing), Seconds(wire),
                    static_cast<double>(taken) / static_cast<double>(wire), found);
        std::fflush(stdout);
    }

    std::int64_t timingFull = 0;
    std::int64_t wireFull = 0;
    for (const LineSetting& setting : FinderSettings()) {
        timingFull += SilentAddressMicros(setting, setup.AdditionalTimeoutMs()) * kAddresses;
        wireFull += WireLimitMicros(setting, kAddresses);
    }
    std::printf("full sweep, %zu settings: timing %.0f s (%s), wire limit %.1f s, ratio %.1f\n",
                FinderSettings().size(), Seconds(timingFull),
                TimeLeftText(timingFull / 1'000'000).c_str(), Seconds(wireFull),
                static_cast<double>(timingFull) / static_cast<double>(wireFull));
    if (full)
        std::printf("full sweep taken: %.0f s (%s)\n", Seconds(takenAll),
                    TimeLeftText(takenAll / 1'000'000).c_str());
    return 0;
}
