#pragma once
// What an instrument window records of its live values: the series of its trend, fed by the
// window's own poll; the live log the user starts and stops, which writes a line per series on
// each tick; and the weights' unit. The live registers do not carry the unit: it is read once, in
// the background, from the family's set-up when the trend or the log first needs it, and again
// after a failed read.
#include "comm/line_requester.h"
#include "platform/owner.h"
#include "trend/live_log.h"
#include "trend/live_trend.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;
struct SetUpFamily;

// What a tick's log lines say beside the values: the instrument and the state and status texts
// the window shows.
struct LiveLogContext {
    int address = 0;
    std::string type;
    std::string state;
    std::string status;
};

class LiveRecording {
public:
    // unitKnown runs on the user's thread when the weights' unit has been read into the series.
    LiveRecording(CSerialComm& comm, std::function<void()> unitKnown);

    // The series of the trend; those made without a unit are the weights.
    void SetSeries(std::vector<TrendSeries> series);
    // The family's set-up, whose measurement unit is the weights' unit.
    void SetWeightUnitFamily(const SetUpFamily& family) { unitFamily_ = &family; }
    const LiveTrend& Trend() const { return trend_; }

    // The texts a tick shows, in the order of the series, go into the trend at the time since
    // the recording was made ...
    void Add(const std::vector<std::string>& shownTexts);
    // ... and, while the log runs, to the log, a line per series. False when a write failed and
    // the log has ended (its message has been shown).
    bool Log(const std::vector<std::string>& shownTexts, const LiveLogContext& context,
             OwnerHandle owner);

    // Starts the log after the file's choice (and asks for the unit), or stops it.
    void ToggleLog(OwnerHandle owner, int address);
    bool LogRunning() const { return log_.Running(); }
    const std::string& LogPath() const { return log_.Path(); }

    // Reads the weights' unit of the instrument at address in the background, unless it is known
    // or on its way.
    void AskWeightUnit(int address);

    // Closing: the unit's read is dropped and the log ends; the lines written stay in the file.
    void Stop();

private:
    CSerialComm& comm_;
    std::function<void()> unitKnown_;
    LiveTrend trend_{{}};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    LiveLogSession log_;
    // The weights' unit: its family, whether it is known or asked, and the request that asks.
    const SetUpFamily* unitFamily_ = nullptr;
    bool unitAsked_ = false;
    std::vector<std::size_t> weightSeries_; // the series made without a unit
    LineRequester unitRequest_;
};

} // namespace pondix
