/*
 * Keeps what an instrument window records and reads the weights' unit. SetSeries notes which
 * series have no unit, and those series get the unit once it is read. AskWeightUnit reads two
 * registers on the line's thread: first where the normal set-up starts, then the unit's slot in
 * it. On the user's thread it turns the value into text, writes it into those series and calls
 * unitKnown_. unitAsked_ keeps a second request from starting and is cleared only when a read
 * fails. Stop drops a request still on its way.
 */
#include "windows/live_recording.h"

#include "comm/serial_comm.h"
#include "instrument/registers.h"
#include "setup/setup_model.h"

#include <optional>
#include <utility>

namespace pondix {

LiveRecording::LiveRecording(CSerialComm& comm, std::function<void()> unitKnown)
    : comm_(comm), unitKnown_(std::move(unitKnown)), log_(comm.GetPrompter()), unitRequest_(comm) {}

void LiveRecording::SetSeries(std::vector<TrendSeries> series) {
    weightSeries_.clear();
    for (std::size_t i = 0; i < series.size(); ++i)
        if (series[i].Unit().empty())
            weightSeries_.push_back(i);
    // The indexes in weightSeries_ follow the order of the vector passed in, and the trend is
    // rebuilt with no points.
    trend_ = LiveTrend(std::move(series));
}

void LiveRecording::Add(const std::vector<std::string>& shownTexts) {
    // Seconds since the recording began, to the millisecond.
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    // The time is in seconds since the object was made, for example 2500 ms after start_ gives
    // 2.5.
    trend_.Add(static_cast<double>(since.count()) / 1000.0, shownTexts);
}

void LiveRecording::ToggleLog(OwnerHandle owner, int address) {
    if (log_.Running()) {
        log_.Stop();
    } else if (log_.Start(owner, "addr" + std::to_string(address))) {
        AskWeightUnit(address);
    }
}

void LiveRecording::AskWeightUnit(int address) {
    // unitAsked_ stays true after a successful read, so the unit is read only once per window.
    if (unitFamily_ == nullptr || unitAsked_)
        return;
    unitAsked_ = true;
    const SetUpFamily& family = *unitFamily_;
    const int slot = family.measurementUnitSlot;
    unitRequest_.Request<std::optional<float>>(
        [address, slot](CSerialComm& comm) -> std::optional<float> {
            // Where the instrument keeps its normal set-up, then the unit's slot in it.
            float first = 0.0F;
            if (comm.ReadFloats(address, reg::kIdentFirstNormalSetUp, 1, Exchange::Silent(1),
                                &first) != kModbusOk)
                return std::nullopt;
            // A register the instrument cannot have is no set-up to read.
            const float unitRegister = first + 2.0F * static_cast<float>(slot);
            // Written as a negated test so that a NaN start, for which every comparison is false,
            // is rejected too.
            if (!(first >= static_cast<float>(kFirstRegister) &&
                  unitRegister + 1.0F <= static_cast<float>(kLastRegister)))
                return std::nullopt;
            float value = 0.0F;
            if (comm.ReadFloats(address, static_cast<int>(unitRegister), 1, Exchange::Silent(1),
                                &value) != kModbusOk)
                return std::nullopt;
            return value;
        },
        [this, &family](std::optional<float> value) {
            if (!value) {
                unitAsked_ = false; // asked again when the trend or the log is next started
                return;
            }
            const std::string unit = CSetUpModel(comm_, family).MeasurementUnitText(*value);
            for (const std::size_t i : weightSeries_)
                trend_.Series()[i].SetUnit(unit);
            if (unitKnown_)
                unitKnown_();
        });
}

void LiveRecording::Stop() {
    // The request is dropped first, so an answer that comes after closing cannot write into the
    // series or call unitKnown_.
    unitRequest_.Drop();
    log_.Stop();
}

bool LiveRecording::Log(const std::vector<std::string>& shownTexts, const LiveLogContext& context,
                        OwnerHandle owner) {
    // With no log running, the tick counts as logged, and the caller sees success.
    if (!log_.Running())
        return true;
    const auto now = std::chrono::system_clock::now();
    const auto& series = trend_.Series();
    // Lines are written only for the shorter of the series and the texts, and any extra texts are
    // ignored.
    for (std::size_t i = 0; i < series.size() && i < shownTexts.size(); ++i) {
        LiveLogRecord record;
        record.time = now;
        record.address = context.address;
        record.type = context.type + ": " + series[i].Name();
        // A text that is no number is no value; the state and status say why.
        record.value = LoggedValue(shownTexts[i]);
        record.unit = series[i].Unit();
        record.state = context.state;
        record.status = context.status;
        // The first failed write ends this tick's lines, and the lines already written on this
        // tick stay in the file.
        if (!log_.Write(record, owner))
            return false;
    }
    return true;
}

} // namespace pondix
