// How close the master's polling read comes to what the serial line allows, and what it costs
// the processor. The main list reads 17 registers from 40001 of each instrument, over and over;
// here that read runs for a few seconds through the real serial layer against the simulator on a
// pseudo-terminal, whose replies come byte by byte at the pace of a line at the baud rate. The
// simulator's serving thread never sleeps (busyWait), so that it takes each request and sends each
// byte on time, as an instrument's serial port does; a sleeping thread would add its own late
// wake-ups (tens of microseconds each on a virtual machine) to what is measured of the master.
// libmodbus's master does the same read on the same line as a peer.
//
// The line's limit per transaction is the request and reply bytes at 11 bits a character, plus
// the inter-frame silence the master keeps before every request at that baud rate.
//
// The row "pondix" is the master as the program runs it: it sleeps through the silence but for
// its last moments, which it spins, and sleeps while it waits for the reply. The row
// "pondix-spin" runs the same master with a clock that spins through the whole silence, for
// comparison. "CPU ms/tx" is the processor time of the master's thread per transaction.
//
// The row "pondix-cap" runs the master with the traffic capture listening, as while the traffic
// window is open; the line after each baud rate compares its ratio with the plain row's.
//
// Usage: bench_line [SECONDS per row, default 3] [ROW ...]   (rows: all unless named)
#include "cli/cli_prompter.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/traffic_capture.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "sim/bus.h"
#include "sim/families.h"
#include "sim/pty_host.h"

#include <QCoreApplication>

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace pondix;

constexpr int kSlave = 1;
constexpr int kFirst = kFirstRegister;
constexpr int kCount = 17;
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 5 + 2 * kCount;
constexpr int kBitsPerCharacter = 11;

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

// The whole silence spun, as the master kept it before it slept through most of it.
class SpinningClock : public SteadyClock {
public:
    void WaitSilenceMs(int ms) override { BusyWaitMs(ms); }
};

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Measured {
    long transactions = 0;
    long failures = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
};

// Runs the transaction for the given time, after a few to warm up.
Measured Measure(double seconds, const std::function<bool()>& transaction) {
    for (int i = 0; i < 5; ++i)
        transaction();
    Measured m;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto now = start;
    while (now < end) {
        if (transaction())
            ++m.transactions;
        else
            ++m.failures;
        now = std::chrono::steady_clock::now();
    }
    m.seconds = std::chrono::duration<double>(now - start).count();
    m.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    return m;
}

double LineLimitPerSecond(int baud) {
    const double wire =
        static_cast<double>((kRequestBytes + kReplyBytes) * kBitsPerCharacter) / baud;
    const double silence = TimingForBaud(baud).interFrameDelayMs / 1000.0;
    return 1.0 / (wire + silence);
}

double Ratio(int baud, const Measured& m) {
    if (m.seconds <= 0.0)
        return 0.0;
    return static_cast<double>(m.transactions) / m.seconds / LineLimitPerSecond(baud);
}

void PrintRow(int baud, const char* master, const Measured& m) {
    if (m.seconds <= 0.0) {
        std::printf("%7d  %-10s could not open the line\n", baud, master);
        return;
    }
    const double perSecond = static_cast<double>(m.transactions) / m.seconds;
    const long all = m.transactions + m.failures;
    const double cpuMs = all > 0 ? 1000.0 * m.cpuSeconds / static_cast<double>(all) : 0.0;
    const double limit = LineLimitPerSecond(baud);
    // Time per transaction beyond the line's limit.
    const double overMs = 1000.0 / perSecond - 1000.0 / limit;
    std::printf("%7d  %-10s %9.2f %12.3f %11.2f %7.3f %10.2f %9ld\n", baud, master, perSecond,
                cpuMs, limit, perSecond / limit, overMs, m.failures);
    std::fflush(stdout);
}

template <class LineClock>
Measured MeasureOurs(const std::string& device, int baud, double seconds, bool capture = false) {
    NoSettings settings;
    NoPorts ports;
    CCommSetup setup(settings, ports);
    for (int choice = 0; choice < kBaudChoiceCount; ++choice) {
        if (kBaudRates[choice] == baud)
            setup.SetBaudChoice(choice);
    }
    setup.SetPortName(device);
    QtSerialLine line;
    LineClock clock;
    StreamPrompter prompter(std::cerr);
    CSerialComm comm(setup, line, clock, prompter);
    if (!comm.OpenPort())
        return {};
    TrafficCapture traffic(clock);
    if (capture)
        comm.SetTrafficListener(&traffic);
    std::uint16_t values[kCount] = {};
    return Measure(seconds, [&] {
        return comm.ReadRegisters(kSlave, kFirst, kCount, Exchange::Silent(), values) == kModbusOk;
    });
}

Measured MeasureLibmodbus(const std::string& device, int baud, double seconds) {
    modbus_t* ctx = modbus_new_rtu(device.c_str(), baud, 'N', 8, 2);
    if (ctx == nullptr)
        return {};
    modbus_set_slave(ctx, kSlave);
    Measured m;
    if (modbus_connect(ctx) == 0) {
        std::uint16_t values[kCount] = {};
        m = Measure(seconds, [&] {
            return modbus_read_registers(ctx, kFirst - kFirstRegister, kCount, values) == kCount;
        });
        modbus_close(ctx);
    }
    modbus_free(ctx);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 3.0;
    if (argc > 1) {
        seconds = std::atof(argv[1]);
        if (seconds <= 0.0) {
            std::fprintf(stderr, "usage: bench_line [SECONDS per row] [ROW ...]\n");
            return 2;
        }
    }
    const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    const auto runs = [&](const char* row) {
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), row) != chosen.end();
    };

    std::printf("ReadRegisters of %d registers from %d, %.1f s per row, pseudo-terminal with wire "
                "timing\n",
                kCount, kFirst, seconds);
    std::printf("%7s  %-10s %9s %12s %11s %7s %10s %9s\n", "baud", "master", "tx/s", "CPU ms/tx",
                "limit tx/s", "ratio", "over ms/tx", "failures");
    for (const int baud : {9600, 19200, 115200}) {
        sim::Bus bus;
        bus.Add(kSlave, sim::MakeInstrument("orv3", kSlave));
        sim::PtyHost::Options options;
        options.wireBaud = baud;
        options.busyWait = true;
        sim::PtyHost host(bus, options);
        std::string error;
        if (!host.Start(error)) {
            std::fprintf(stderr, "bench_line: %s\n", error.c_str());
            return 1;
        }
        Measured plain;
        Measured captured;
        if (runs("pondix-spin"))
            PrintRow(baud, "pondix-spin",
                     MeasureOurs<SpinningClock>(host.DevicePath(), baud, seconds));
        if (runs("pondix")) {
            plain = MeasureOurs<SteadyClock>(host.DevicePath(), baud, seconds);
            PrintRow(baud, "pondix", plain);
        }
        if (runs("pondix-cap")) {
            captured = MeasureOurs<SteadyClock>(host.DevicePath(), baud, seconds, true);
            PrintRow(baud, "pondix-cap", captured);
        }
        if (runs("libmodbus"))
            PrintRow(baud, "libmodbus", MeasureLibmodbus(host.DevicePath(), baud, seconds));
        if (Ratio(baud, plain) > 0.0 && Ratio(baud, captured) > 0.0)
            std::printf("%7d  capture on/off ratio %.3f\n", baud,
                        Ratio(baud, captured) / Ratio(baud, plain));
    }
    return 0;
}
