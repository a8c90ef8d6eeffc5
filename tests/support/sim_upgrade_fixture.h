#pragma once
// The upgrade's world for tests: a master on the in-process simulated line, where the virtual
// clock is the instruments' time too, so the boot loader sees the waits that the procedure makes;
// and software files made by the simulator's image maker.
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "scripted_prompter.h"
#include "sim/bus_line.h"
#include "sim/families.h"
#include "sim/software_image.h"
#include "upgrade/software_file.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pondix::test {

// The ORV 3's next program.
inline sim::ProgramFacts Orv3Program() {
    return {2001, 1, 3, "ORV3-108", "V1.08", "01.06.24"};
}

inline sim::Bytes Orv3ProgramImage(std::uint32_t size = 0x8000, std::uint32_t start = 0x10000,
                                   std::uint32_t eraseBlock = 0x2000) {
    sim::ProgramImageFacts facts;
    facts.program = Orv3Program();
    facts.size = size;
    facts.startAddress = start;
    facts.eraseBlockSize = eraseBlock;
    return sim::MakeProgramImage(facts);
}

inline sim::Bytes Orv3FlashImage(std::uint32_t size, bool application, bool bootLoader) {
    sim::FlashImageFacts facts;
    facts.size = size;
    if (application)
        facts.application = Orv3Program();
    if (bootLoader)
        facts.bootLoader = sim::ProgramFacts{2001, 0, 0, "BOOT-2001", "V2.00", "01.06.24"};
    return sim::MakeFlashImage(facts);
}

class SimUpgradeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bus.SetClock([this] { return clock.NowMicros() / 1000; });
        setup.SetPortName("sim");
        ASSERT_EQ(comm.OpenPort(), 1);
    }

    std::shared_ptr<sim::StandardInstrument> Place(const char* key, int address) {
        return bus.Add(address, sim::MakeInstrument(key, address));
    }

    // The accepted writes to one register, in order.
    static std::vector<sim::RegisterWrite> WritesTo(const sim::Instrument& instrument, int reg) {
        std::vector<sim::RegisterWrite> writes;
        for (const auto& write : instrument.Writes()) {
            if (write.reg == reg && write.accepted)
                writes.push_back(write);
        }
        return writes;
    }

    // Whether any request of function 16 (write registers) went out on the line.
    bool AnyWriteSent() const {
        return std::any_of(line.Exchanges().begin(), line.Exchanges().end(),
                           [](const auto& exchange) {
                               return exchange.request.size() > 1 && exchange.request[1] == 16;
                           });
    }

    static bool FlashHolds(const sim::StandardInstrument& instrument, const sim::Bytes& bytes,
                           std::size_t at, std::size_t from = 0, std::size_t to = SIZE_MAX) {
        const sim::Bytes flash = instrument.Flash();
        to = std::min(to, bytes.size());
        return at + to <= flash.size() &&
               std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                          bytes.begin() + static_cast<std::ptrdiff_t>(to),
                          flash.begin() + static_cast<std::ptrdiff_t>(at + from));
    }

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
