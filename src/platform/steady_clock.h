#pragma once
// The real clock: the monotonic steady clock of the standard library.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace pondix {

class SteadyClock : public Clock {
public:
    std::int64_t NowMicros() override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // The silence before a request must be exact to the millisecond, which a sleep is not: the
    // scheduler may wake the thread late. So the thread spins without yielding.
    void BusyWaitMs(int ms) override {
        if (ms <= 0)
            return;
        // Measured in the clock's own microseconds, so that NowMicros agrees it was more.
        const std::int64_t start = NowMicros();
        const std::int64_t length = static_cast<std::int64_t>(ms) * 1000;
        while (NowMicros() - start <= length) {
        }
    }
};

} // namespace pondix
