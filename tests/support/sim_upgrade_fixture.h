#pragma once
// The upgrade's world for tests: a master on the in-process simulated line, where the virtual
// clock is the instruments' time too, so the boot loader sees the waits that the procedure makes;
// and software files made by the simulator's image maker.
#include "sim_line_fixture.h"
#include "software_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pondix::test {

class SimUpgradeFixture : public SimLineFixture {
protected:
    void SetUp() override {
        bus.SetClock([this] { return clock.NowMicros() / 1000; });
        SimLineFixture::SetUp();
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
};

} // namespace pondix::test
