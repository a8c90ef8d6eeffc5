#pragma once
// The real main frame offscreen, on a simulated line of instruments reached through the
// in-process host. Polling is driven tick by tick by the test.
#include "app/main_frame_window.h"
#include "app/pondix_view.h"
#include "app/splash_window.h"
#include "comm/comm_setup.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/bus_line.h"
#include "sim/instrument.h"
#include "virtual_clock.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace pondix::test {

inline constexpr const char* kSimDevice = "/dev/ttySIM0";

// A weighing instrument whose live block the test sets register by register.
inline std::shared_ptr<sim::Instrument> FixedInstrument(std::uint16_t typeCode) {
    auto instrument = std::make_shared<sim::Instrument>();
    instrument->DefineArea(40001, 17, false);
    instrument->SetRegister(40001, typeCode);
    return instrument;
}

inline void SetScaled(sim::Instrument& instrument, int firstRegister, std::int32_t value,
                      std::uint16_t decimals) {
    const auto bits = static_cast<std::uint32_t>(value);
    instrument.SetRegister(firstRegister, static_cast<std::uint16_t>(bits >> 16));
    instrument.SetRegister(firstRegister + 1, static_cast<std::uint16_t>(bits & 0xFFFF));
    instrument.SetRegister(firstRegister + 2, decimals);
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() : line(bus) {
        CSplashWnd::EnableSplashScreen(false);
        ports.SetPorts({{kSimDevice, "simulated line"}});
        settings.SetText(kCommSection, kComPortValue, kSimDevice);
    }
    ~FrameTest() override { frame.reset(); }

    void Watch(std::initializer_list<int> addresses) {
        for (int address = 1; address <= 247; ++address)
            settings.SetInt("Instr to view", std::to_string(address), 0);
        for (const int address : addresses)
            settings.SetInt("Instr to view", std::to_string(address), 1);
    }

    // Creates, starts and shows the frame as start-up does.
    void Open() {
        frame = std::make_unique<CMainFrame>(FrameServices{settings, ports, line, clock, prompter});
        ASSERT_TRUE(frame->OnCreate());
        frame->View()->OnInitialUpdate();
        frame->show();
    }

    CPondixView& View() { return *frame->View(); }
    QTreeWidget& List() { return *frame->View()->List(); }
    int Rows() { return List().topLevelItemCount(); }
    QString Cell(int row, int column) { return List().topLevelItem(row)->text(column); }
    bool RowHasImage(int row, int image) {
        return List().topLevelItem(row)->icon(0).cacheKey() == View().ImageIcon(image).cacheKey();
    }

    // A double-click as the user makes it: the first click selects the row.
    void DoubleClickRow(int row) {
        const QPoint at = List().visualItemRect(List().topLevelItem(row)).center();
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, at);
    }

    // Ticks until the scan has gone over the visible rows once more.
    void Pass() {
        do
            View().OnPollTimer();
        while (View().Poller().ScanRow() != -1);
    }

    sim::Bus bus;
    sim::BusLine line;
    MemorySettings settings;
    FixedPortLister ports;
    VirtualClock clock;
    ScriptedPrompter prompter;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace pondix::test
