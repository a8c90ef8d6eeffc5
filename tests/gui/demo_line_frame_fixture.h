#pragma once
// The real main frame offscreen on the real serial layer, against the demonstration's
// instruments served on a pseudo-terminal.
#include "app/main_frame_window.h"
#include "app/pondix_view.h"
#include "app/splash_window.h"
#include "comm/comm_setup.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "scripted_prompter.h"
#include "sim/families.h"
#include "sim/pty_host.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace pondix::test {

// The real clock, which a test can put forward at once: a wait measured on it (the interval
// between two tries to open a lost line again) is over without that time passing. Sleeps and
// silences take their real length.
class AdvancingClock : public Clock {
public:
    std::int64_t NowMicros() override { return real_.NowMicros() + ahead_.load(); }
    void SleepMs(int ms) override { real_.SleepMs(ms); }
    void BusyWaitMs(int ms) override { real_.BusyWaitMs(ms); }
    void WaitSilenceMs(int ms) override { real_.WaitSilenceMs(ms); }
    void Advance(std::int64_t micros) { ahead_ += micros; }

private:
    SteadyClock real_;
    std::atomic<std::int64_t> ahead_{0};
};

// The real serial line, counting the tries to open it.
class OpenCountingLine : public SerialLine {
public:
    int Opens() const { return opens_.load(); }

    OpenResult Open(const std::string& device) override {
        ++opens_;
        return line_.Open(device);
    }
    bool Configure(const LineSettings& settings, std::string& reason) override {
        return line_.Configure(settings, reason);
    }
    bool IsOpen() const override { return line_.IsOpen(); }
    void Close() override { line_.Close(); }
    void Purge() override { line_.Purge(); }
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override {
        return line_.Write(data, count, totalTimeoutMs);
    }
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override {
        return line_.Read(buffer, count, interByteMs, totalTimeoutMs);
    }
    void ExpectFrame(std::size_t bytes) override { line_.ExpectFrame(bytes); }

private:
    QtSerialLine line_;
    std::atomic<int> opens_{0};
};

class DemoLineFrameTest : public ::testing::Test {
protected:
    DemoLineFrameTest() { CSplashWnd::EnableSplashScreen(false); }
    ~DemoLineFrameTest() override {
        frame.reset();
        if (host)
            host->Stop();
    }

    // Serves the demonstration's instruments as the options say (wire timing, a link) and opens
    // the frame on them at baud, watching every demonstration address.
    void OpenOnDemoLine(int baud, const sim::PtyHost::Options& options) {
        host = std::make_unique<sim::PtyHost>(*bus, options);
        std::string error;
        ASSERT_TRUE(host->Start(error)) << error;
        ports.SetPorts({{host->DevicePath(), "simulated line"}});
        settings.SetText(kCommSection, kComPortValue, host->DevicePath());
        settings.SetInt(kCommSection, kBaudValue, baud);
        settings.SetText(kCommSection, kParityValue, "N");
        settings.SetInt(kCommSection, kAdditionalTimeoutValue, 0);
        for (int address = 1; address <= 247; ++address)
            settings.SetInt("Instr to view", std::to_string(address), 0);
        for (const int address : kAddresses)
            settings.SetInt("Instr to view", std::to_string(address), 1);
        frame = std::make_unique<CMainFrame>(FrameServices{settings, ports, line, clock, prompter});
        ASSERT_TRUE(frame->OnCreate());
        frame->View()->OnInitialUpdate();
        frame->show();
        ASSERT_TRUE(frame->Comm().IsPortOpen());
    }

    QTreeWidget& List() { return *frame->View()->List(); }

    // The demonstration bus: ORV 3 at 1, ORV 5P at 2, MIV 3 at 3, ZUN 3 at 4, PEL 3 at 5, IO at 10.
    static constexpr int kAddresses[] = {1, 2, 3, 4, 5, 10};
    std::unique_ptr<sim::Bus> bus = sim::MakeDemoBus();
    std::unique_ptr<sim::PtyHost> host;
    OpenCountingLine line;
    AdvancingClock clock;
    MemorySettings settings;
    FixedPortLister ports;
    ScriptedPrompter prompter;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace pondix::test
