#pragma once
// A master on a byte-exact scripted line, a virtual clock and a scripted prompter.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "scripted_line.h"
#include "scripted_prompter.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pondix::test {

// The busy-wait silences go into the line's event log, so their order against purges, writes and
// reads can be checked.
class LoggingClock : public VirtualClock {
public:
    explicit LoggingClock(ScriptedLine& line) : line_(line) {}
    void BusyWaitMs(int ms) override {
        line_.Note("wait " + std::to_string(ms));
        VirtualClock::BusyWaitMs(ms);
    }

private:
    ScriptedLine& line_;
};

// A window handle that only has to be passed on unchanged.
inline OwnerHandle TestOwner(std::uintptr_t tag) {
    return reinterpret_cast<OwnerHandle>(tag);
}

class CommFixture : public ::testing::Test {
protected:
    static constexpr const char* kPort = "/dev/ttyTEST0";

    // Opens the port with the given baud choice and additional receive timeout.
    void Open(int baudChoice = kDefaultBaudChoice, unsigned additionalMs = 0) {
        setup.SetPortName(kPort);
        setup.SetBaudChoice(baudChoice);
        setup.SetAdditionalTimeoutMs(additionalMs);
        ASSERT_EQ(comm.OpenPort(), 1);
        ASSERT_TRUE(prompter.Prompts().empty());
        eventsAtOpen_ = line.Events().size();
        readsAtOpen_ = line.Reads().size();
    }
    std::vector<std::string> EventsSinceOpen() const {
        return {line.Events().begin() + static_cast<std::ptrdiff_t>(eventsAtOpen_),
                line.Events().end()};
    }
    std::vector<ReadCall> ReadsSinceOpen() const {
        return {line.Reads().begin() + static_cast<std::ptrdiff_t>(readsAtOpen_),
                line.Reads().end()};
    }

    MemorySettings settings;
    FixedPortLister ports;
    ScriptedLine line;
    LoggingClock clock{line};
    ScriptedPrompter prompter;
    CCommSetup setup{settings, ports};
    CSerialComm comm{setup, line, clock, prompter};

private:
    std::size_t eventsAtOpen_ = 0;
    std::size_t readsAtOpen_ = 0;
};

} // namespace pondix::test
