#pragma once
// A clock that only moves when the code under test sleeps or waits: seconds of waiting cost no
// time in a test, and the waits are recorded.
#include "platform/clock.h"

#include <vector>

namespace pondix::test {

class VirtualClock : public Clock {
public:
    std::int64_t NowMicros() override { return now_; }
    void SleepMs(int ms) override {
        sleeps_.push_back(ms);
        now_ += static_cast<std::int64_t>(ms) * 1000;
    }
    void BusyWaitMs(int ms) override {
        busyWaits_.push_back(ms);
        now_ += static_cast<std::int64_t>(ms) * 1000 + 1;
    }
    void Advance(std::int64_t micros) { now_ += micros; }

    const std::vector<int>& Sleeps() const { return sleeps_; }
    const std::vector<int>& BusyWaits() const { return busyWaits_; }

private:
    std::int64_t now_ = 0;
    std::vector<int> sleeps_;
    std::vector<int> busyWaits_;
};

} // namespace pondix::test
