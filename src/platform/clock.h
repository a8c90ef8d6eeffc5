#pragma once
// Time as the system needs it: a monotonic now, a sleep that lets time pass, and the silence
// kept on the line before every request.
#include <cstdint>

namespace pondix {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time in microseconds.
    virtual std::int64_t NowMicros() = 0;
    virtual void SleepMs(int ms) = 0;
    // Keeps the thread busy (no yielding) until more than ms milliseconds have passed.
    virtual void BusyWaitMs(int ms) = 0;
    // The silence before a request: returns once more than ms milliseconds have passed, never
    // sooner. The real clock sleeps through most of it and spins only its end; by default the
    // whole silence is spun.
    virtual void WaitSilenceMs(int ms) { BusyWaitMs(ms); }
};

} // namespace pondix
