// Finding the line's settings through the real serial layer on a pseudo-terminal, against the
// simulator serving at one baud rate: it answers only while the line is set to that rate.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "platform/qt_serial_line.h"
#include "platform/steady_clock.h"
#include "procedure/procedure.h"
#include "scripted_prompter.h"
#include "selection/line_finder.h"
#include "sim/bus.h"
#include "sim/families.h"
#include "sim/pty_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix {
namespace {

TEST(LineFinderOnAPseudoTerminal, FindsTheSimulatorAtItsBaudRateOnly) {
    sim::Bus bus;
    bus.Add(1, sim::MakeInstrument("orv3", 1));
    sim::PtyHost::Options options;
    options.wireBaud = 19200;
    options.hearOnlyAtWireBaud = true; // as pondix-sim --baud 19200
    sim::PtyHost host(bus, options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;

    test::MemorySettings settings;
    test::FixedPortLister ports;
    QtSerialLine line;
    SteadyClock clock;
    test::ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
    setup.SetPortName(host.DevicePath());
    ASSERT_TRUE(comm.OpenPort());

    // Every setting over address 1. The pseudo-terminal cannot carry parity, so the instrument
    // answers at 19200 with each of them; at the other nine baud rates it hears only noise.
    CLineFinder finder(comm, 1, 1);
    ASSERT_EQ(RunProcedure(finder, clock), ProcedureEnd::Done);
    std::vector<LineSetting> found;
    for (const LineSettingResult& result : finder.Results()) {
        found.push_back(result.setting);
        ASSERT_EQ(result.instruments.size(), 1U);
        EXPECT_EQ(result.instruments[0].typeName, "ORV 3");
        EXPECT_EQ(result.instruments[0].serialNumber, "120-0101");
        EXPECT_TRUE(result.garbled.empty() && result.exceptions.empty());
    }
    const std::vector<LineSetting> expected = {{19200, 'N'}, {19200, 'E'}, {19200, 'O'}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(host.RepliesSent(), 6U) << "a type and a serial number read at each";
    EXPECT_TRUE(prompter.Prompts().empty());
    // The line is back at 9600, where the instrument does not answer.
    std::uint16_t type = 0;
    EXPECT_EQ(comm.ReadRegisters(1, 40001, 1, Exchange::Silent(0, comm.PollTimeout()), &type),
              kNoResponse);
}

} // namespace
} // namespace pondix
