#pragma once
// A master on the in-process simulated line: core procedures and real dialogs talk to simulated
// instruments without a serial port, and every message they raise goes to a scripted prompter.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/bus_line.h"
#include "sim/families.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pondix::test {

class SimLineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setup.SetPortName("sim");
        ASSERT_EQ(comm.OpenPort(), 1);
    }

    std::shared_ptr<sim::StandardInstrument> Place(const char* key, int address) {
        return bus.Add(address, sim::MakeInstrument(key, address));
    }

    // The texts of the boxes raised so far; the record is cleared.
    std::vector<std::string> TakeTexts() {
        auto texts = prompter.Texts();
        prompter.Clear();
        return texts;
    }

    sim::Bus bus;
    sim::BusLine line{bus};
    VirtualClock clock;
    ScriptedPrompter prompter;
    MemorySettings settings;
    FixedPortLister ports;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};
};

} // namespace pondix::test
