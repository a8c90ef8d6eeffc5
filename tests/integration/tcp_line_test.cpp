// The line through a serial device server (tcp://HOST:PORT) as the program opens it: the port name
// chooses the TCP line; a server that refuses or does not answer, and a name that is not valid,
// give the system's message with the line's own explanation, the connect timeout ending the wait;
// a server that goes away gives result codes, and once it is back the master connects again. A name
// the program serves itself opens its own line, and other names their own again.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "loopback_ports.h"
#include "memory_settings.h"
#include "platform/qt_port_line.h"
#include "platform/steady_clock.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/bus_line.h"
#include "sim/instrument.h"
#include "sim/tcp_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pondix {
namespace {

constexpr int kSlave = 9;
// Short, so that a server that does not answer is given up quickly.
constexpr int kConnectTimeoutMs = 300;

struct MasterOnTheProgramsLine {
    test::MemorySettings settings;
    test::FixedPortLister ports;
    QtPortLine line{kConnectTimeoutMs};
    SteadyClock clock;
    test::ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
};

// An instrument at kSlave on bus whose register 40001 holds value.
std::shared_ptr<sim::Instrument> PlaceInstrument(sim::Bus& bus, std::uint16_t value) {
    auto instrument = std::make_shared<sim::Instrument>();
    instrument->DefineArea(40001, 10, true);
    instrument->SetRegister(40001, value);
    bus.Add(kSlave, instrument);
    return instrument;
}

TEST(DeviceServerLine, ServerThatCannotBeReachedOrAWrongNameGivesTheMessage) {
    const test::RefusingPort refusing;
    const test::SilentPort silent;
    ASSERT_TRUE(refusing.Ok());
    ASSERT_TRUE(silent.Ok());
    const std::string refusingPort = std::to_string(refusing.Port());
    const std::string silentPort = std::to_string(silent.Port());
    const std::string cannotOpen = "Can not open serial communication port.\n";
    const auto badName = [&](const std::string& name) {
        return cannotOpen +
               "A line through a serial device server is named tcp://HOST:PORT, with the "
               "server's name or address and its TCP port (1-65535): \"" +
               name + "\" is not such a name.";
    };
    // Rows: the system's message (10005), then the line's explanation (supplement 60010-60012).
    const struct {
        std::string port;
        std::string message;
    } cases[] = {
        {test::LoopbackPortName(refusing.Port()),
         cannotOpen + "The device server 127.0.0.1 refused the connection to TCP port " +
             refusingPort +
             ": nothing listens there. Check the port number in the device server's settings."},
        {test::LoopbackPortName(silent.Port()),
         cannotOpen + "The device server 127.0.0.1 did not answer on TCP port " + silentPort +
             " in time: check its address and that it is on the network."},
        {"tcp://127.0.0.1:65536", badName("tcp://127.0.0.1:65536")},
        {"tcp://127.0.0.1", badName("tcp://127.0.0.1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        MasterOnTheProgramsLine master;
        master.setup.SetPortName(c.port);
        EXPECT_EQ(master.comm.OpenPort(), 0);
        EXPECT_FALSE(master.comm.IsPortOpen());
        ASSERT_EQ(master.prompter.Texts().size(), 1U);
        EXPECT_EQ(master.prompter.Texts()[0], c.message);
        // An exchange on the line that could not be opened says so at once.
        std::uint16_t value = 0;
        EXPECT_EQ(master.comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(), &value), kNoPort);
    }
}

TEST(DeviceServerLine, ServerThatGoesAwayGivesCodesAndIsUsedAgainWhenBack) {
    sim::Bus bus;
    auto instrument = PlaceInstrument(bus, 0x07D1);
    sim::TcpHost::Options options;
    auto host = std::make_unique<sim::TcpHost>(bus, options);
    std::string error;
    ASSERT_TRUE(host->Start(error)) << error;
    const std::string portName = host->PortName();

    MasterOnTheProgramsLine master;
    master.setup.SetPortName(portName);
    ASSERT_EQ(master.comm.OpenPort(), 1);
    std::uint16_t value = 0;
    ASSERT_EQ(master.comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(), &value), kModbusOk);
    EXPECT_EQ(value, 0x07D1);

    // The server stops: its connection closes, and the line with it.
    options.port = host->Port();
    host.reset();
    const ModbusResult lost =
        master.comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(), &value);
    EXPECT_TRUE(lost == kTransmitError || lost == kReceiveError || lost == kNoResponse ||
                lost == kNoPort)
        << lost;
    EXPECT_FALSE(master.comm.IsPortOpen());
    EXPECT_TRUE(master.prompter.Prompts().empty());

    // Back on its port: the next exchange connects again without a word.
    host = std::make_unique<sim::TcpHost>(bus, options);
    ASSERT_TRUE(host->Start(error)) << error;
    instrument->SetRegister(40001, 0x07D2);
    EXPECT_EQ(master.comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(1), &value), kModbusOk);
    EXPECT_EQ(value, 0x07D2);
    EXPECT_TRUE(master.comm.IsPortOpen());
    EXPECT_TRUE(master.prompter.Prompts().empty());
}

TEST(DeviceServerLine, NewestConnectionTakesTheServersLine) {
    sim::Bus bus;
    PlaceInstrument(bus, 0x0102);
    sim::TcpHost host(bus, {});
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;

    // A master that vanished without closing would hold the line for ever; the next one that
    // connects is served instead.
    MasterOnTheProgramsLine first;
    MasterOnTheProgramsLine second;
    first.setup.SetPortName(host.PortName());
    second.setup.SetPortName(host.PortName());
    ASSERT_EQ(first.comm.OpenPort(), 1);
    ASSERT_EQ(second.comm.OpenPort(), 1);
    std::uint16_t value = 0;
    EXPECT_EQ(second.comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(), &value), kModbusOk);
    EXPECT_EQ(value, 0x0102);
}

TEST(ProgramsLine, AServedNameOpensItsLineAndOtherNamesTheirOwn) {
    sim::Bus bus;
    PlaceInstrument(bus, 0x07D1);
    sim::BusLine served(bus);

    MasterOnTheProgramsLine master;
    master.line.ServeName("demo", served);
    const auto readsTheInstrument = [&] {
        std::uint16_t value = 0;
        return master.comm.ReadRegisters(kSlave, 40001, 1, Exchange::Silent(), &value) ==
                   kModbusOk &&
               value == 0x07D1;
    };
    master.setup.SetPortName("demo");
    ASSERT_EQ(master.comm.OpenPort(), 1);
    EXPECT_TRUE(readsTheInstrument());
    EXPECT_EQ(served.OpenCount(), 1);

    // Another name is a device of its own; the served line is closed, not lost.
    master.comm.ClosePort();
    master.setup.SetPortName("/dev/pondix-no-such-port");
    EXPECT_EQ(master.comm.OpenPort(), 0);
    EXPECT_FALSE(served.IsOpen());
    ASSERT_EQ(master.prompter.Texts().size(), 1U);
    EXPECT_EQ(master.prompter.Texts()[0].rfind("Can not open serial communication port.", 0), 0U)
        << master.prompter.Texts()[0];

    master.setup.SetPortName("demo");
    ASSERT_EQ(master.comm.OpenPort(), 1);
    EXPECT_TRUE(readsTheInstrument());
    EXPECT_EQ(served.OpenCount(), 2);
    master.comm.ClosePort();
    master.line.Drop();
    EXPECT_FALSE(served.IsOpen());
}

} // namespace
} // namespace pondix
