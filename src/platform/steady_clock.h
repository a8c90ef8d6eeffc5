#pragma once
// The real clock: the monotonic steady clock of the standard library.
#include "platform/clock.h"
#include "platform/wake_lateness.h"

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
    // Spins without yielding: the scheduler cannot make it late, but it holds a processor.
    void BusyWaitMs(int ms) override {
        if (ms > 0)
            SpinUntil(NowMicros() + static_cast<std::int64_t>(ms) * 1000);
    }
    // A sleep alone may wake late, which would stretch the silence; a spin alone holds a
    // processor through all of it. So the thread sleeps until shortly before the end and spins
    // the rest. How shortly is learnt from how late the sleeps usually wake (a running mean),
    // within a bound that keeps the spin cheap: a rare late wake on a busy machine lengthens
    // that one silence a little rather than making every spin long.
    void WaitSilenceMs(int ms) override {
        if (ms <= 0)
            return;
        const std::int64_t end = NowMicros() + static_cast<std::int64_t>(ms) * 1000;
        const std::int64_t wakeAt = end - SpinMarginMicros();
        if (wakeAt > NowMicros()) {
            std::this_thread::sleep_until(
                std::chrono::steady_clock::time_point(std::chrono::microseconds(wakeAt)));
            lateness_.Note(wakeAt, NowMicros());
        }
        SpinUntil(end);
    }
    // The time spun at the end of a silence.
    std::int64_t SpinMarginMicros() const { return lateness_.MarginMicros(); }

private:
    // Measured in the clock's own microseconds, so that NowMicros agrees it was more.
    void SpinUntil(std::int64_t end) {
        while (NowMicros() <= end) {
        }
    }

    // A mean of 60 us to begin with, 20 us of slack, a spin of 20 to 150 us.
    WakeLateness lateness_{60, 20, 20, 150};
};

} // namespace pondix
