/*
 * Sweeps every line setting over an address range, one address per `Step`. At the start of each
 * setting it switches the port's baud and parity choices and reopens the port. It then asks each
 * address in turn, sorting the replies into instruments, broken replies and exceptions. It keeps a
 * setting's result only when something answered there. The saved choices and open state are put
 * back through `RestoreLine`, which runs at the end, on failure, on stop, on cancel and in the
 * destructor. A flag makes only the first of these calls act. The free functions turn the settings
 * and results into text and estimate how long each address costs on the wire.
 */
#include "selection/line_finder.h"

#include "comm/bus_address.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pondix {
namespace {

// The finder's words (string table 62100-62129).
constexpr int kCaptionId = 62100;
constexpr int kMessageId = 62101;
constexpr int kSettingFieldId = 62102;
constexpr int kAddressFieldId = 62103;
constexpr int kFoundFieldId = 62104;
constexpr int kSettingTextId = 62105;    // baud rate, parity
constexpr int kParityNoneId = 62106;     // then even, odd
constexpr int kTimeLeftId = 62109;       // the time
constexpr int kHoursId = 62110;          // hours, minutes
constexpr int kMinutesId = 62111;        // minutes, seconds
constexpr int kSecondsId = 62112;        // seconds
constexpr int kInstrumentLineId = 62113; // address, type, serial number
constexpr int kGarbledLineId = 62114;    // addresses
constexpr int kExceptionLineId = 62115;  // addresses
constexpr int kGatewayLineId = 62116;

// The procedure window's fields.
constexpr int kSettingControl = 1160;
constexpr int kAddressControl = 1158;
constexpr int kFoundControl = 1010;

// The request is eight bytes, and each byte takes eleven bit times on the wire. At 9600 baud that
// is 8 * 11 * 1,000,000 / 9600 = 9166 microseconds after integer division.
constexpr int kRequestBytes = 8; // a read request with its CRC
constexpr int kFirstReplyBytes = 5;
constexpr int kBitsPerCharacter = 11;
constexpr int kSerialRetries = 1;
constexpr int kPollMarginMs = 30; // what the master's short poll timeout adds

// Joins with ", ", adding no separator before the first address. An empty list gives an empty
// string.
std::string Addresses(const std::vector<int>& addresses) {
    std::string text;
    for (const int address : addresses)
        text += (text.empty() ? "" : ", ") + std::to_string(address);
    return text;
}

// Maps a baud rate to its index in kBaudRates. A rate that is not listed falls back to the default
// choice instead of an index past the table.
int BaudChoice(int baudRate) {
    const auto* rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), baudRate);
    return rate == std::end(kBaudRates) ? kDefaultBaudChoice
                                        : static_cast<int>(rate - std::begin(kBaudRates));
}

// 'E' gives 1 and 'O' gives 2; anything else, 'N' included, gives 0. The same order picks the
// parity word below as kParityNoneId plus this choice.
int ParityChoice(char parity) {
    return parity == 'E' ? 1 : parity == 'O' ? 2 : 0;
}

} // namespace

// The baud rate is the outer loop, so all three parities of 9600 come before any setting of 19200.
std::vector<LineSetting> FinderSettings() {
    std::vector<LineSetting> settings;
    for (const int baud : kFinderBaudRates) {
        for (const char parity : kFinderParities)
            settings.push_back({baud, parity});
    }
    return settings;
}

std::string LineSettingText(const LineSetting& setting) {
    return FillArguments(LoadString(kSettingTextId),
                         {std::to_string(setting.baudRate),
                          LoadString(kParityNoneId + ParityChoice(setting.parity))});
}

std::string LineSettingOptions(const LineSetting& setting) {
    return "--baud " + std::to_string(setting.baudRate) + " --parity " +
           std::string(1, setting.parity);
}

// A gateway line replaces the exception line, since every address would be listed there. Broken
// replies are listed in either case.
std::vector<std::string> LineSettingResultLines(const LineSettingResult& result) {
    std::vector<std::string> lines;
    for (const FoundInstrument& found : result.instruments)
        lines.push_back(
            FillArguments(LoadString(kInstrumentLineId),
                          {std::to_string(found.address), found.typeName, found.serialNumber}));
    if (result.gateway) {
        lines.push_back(LoadString(kGatewayLineId));
    } else if (!result.exceptions.empty()) {
        lines.push_back(
            FillArguments(LoadString(kExceptionLineId), {Addresses(result.exceptions)}));
    }
    if (!result.garbled.empty())
        lines.push_back(FillArguments(LoadString(kGarbledLineId), {Addresses(result.garbled)}));
    return lines;
}

// Negative input counts as zero. For example, 3725 s gives 1 hour and "02" minutes, and 200 s
// gives 3 minutes and "20" seconds. Seconds are not shown once the time reaches an hour.
std::string TimeLeftText(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    char two[8];
    if (seconds >= 3600) {
        std::snprintf(two, sizeof two, "%02d", static_cast<int>(seconds % 3600 / 60));
        return FillArguments(LoadString(kHoursId), {std::to_string(seconds / 3600), two});
    }
    if (seconds >= 60) {
        std::snprintf(two, sizeof two, "%02d", static_cast<int>(seconds % 60));
        return FillArguments(LoadString(kMinutesId), {std::to_string(seconds / 60), two});
    }
    return FillArguments(LoadString(kSecondsId), {std::to_string(seconds)});
}

// The time is built as the master waits. The poll timeout is the response allowance plus the
// additional timeout plus the 30 ms margin. The receive time adds the per-byte multiplier for the
// five first reply bytes, the allowance again, that poll timeout and the additional timeout once
// more. The frame silence, in milliseconds, is then scaled to microseconds, and the request's wire
// time is added.
std::int64_t SilentAddressMicros(const LineSetting& setting, unsigned additionalTimeoutMs) {
    // As the master waits: the silence, the request, and the first read's total timeout with
    // the main list's short timeout in place of the standard base.
    const BaudTiming timing = TimingForBaud(setting.baudRate);
    const std::int64_t pollTimeoutMs =
        timing.responseAllowanceMs + static_cast<std::int64_t>(additionalTimeoutMs) + kPollMarginMs;
    const std::int64_t receiveMs = std::int64_t{timing.timeoutMultiplierMs} * kFirstReplyBytes +
                                   timing.responseAllowanceMs + pollTimeoutMs + additionalTimeoutMs;
    return (timing.interFrameDelayMs + receiveMs) * 1000 +
           std::int64_t{kRequestBytes} * kBitsPerCharacter * 1'000'000 / setting.baudRate;
}

// Only the silence and the request are counted, with no waiting for a reply. The result is the
// floor that no timeout setting can beat.
std::int64_t WireLimitMicros(const LineSetting& setting, int count) {
    const BaudTiming timing = TimingForBaud(setting.baudRate);
    return std::int64_t{count} *
           (std::int64_t{timing.interFrameDelayMs} * 1000 +
            std::int64_t{kRequestBytes} * kBitsPerCharacter * 1'000'000 / setting.baudRate);
}

// The saved choices and open state are taken before any setting is tried, so `RestoreLine` can put
// back the line as the user had it.
CLineFinder::CLineFinder(CSerialComm& comm, int first, int last, std::vector<LineSetting> settings)
    : comm_(comm), first_(kFirstAddress), last_(kLastAddress), settings_(std::move(settings)),
      savedBaudChoice_(comm.Setup().BaudChoice()), savedParityChoice_(comm.Setup().ParityChoice()),
      wasOpen_(comm.IsPortOpen()) {
    if (first >= kFirstAddress && last <= kLastAddress && first <= last) {
        first_ = first;
        last_ = last;
    }
    address_ = first_;
}

CLineFinder::~CLineFinder() {
    RestoreLine();
}

std::string CLineFinder::Caption() const {
    return LoadString(kCaptionId);
}

std::string CLineFinder::Message() const {
    return LoadString(kMessageId);
}

std::vector<ProcedureField> CLineFinder::Fields() const {
    return {{LoadString(kSettingFieldId), kSettingControl},
            {LoadString(kAddressFieldId), kAddressControl},
            {LoadString(kFoundFieldId), kFoundControl}};
}

std::vector<std::string> CLineFinder::FieldTexts() const {
    // Once every setting is done, `settingIndex_` equals the count, and the clamp keeps the last
    // setting on show.
    const std::size_t shown = std::min(settingIndex_, settings_.size() - 1);
    // The address shown is the last one asked, `address_ - 1`, raised to `first_`. It stays empty
    // until the first setting is opened.
    const bool started = settingOpen_ || asked_ > 0;
    return {settings_.empty() ? std::string() : LineSettingText(settings_[shown]),
            started ? std::to_string(std::max(address_ - 1, first_)) : std::string(),
            std::to_string(results_.size())};
}

// The bar counts every address of every setting. For example, 30 settings over addresses 1-247
// give 7410 steps, matching `asked_` at the end.
int CLineFinder::BarRange() const {
    return static_cast<int>(settings_.size()) * (last_ - first_ + 1);
}

int CLineFinder::BarPosition() const {
    return asked_;
}

std::int64_t CLineFinder::SecondsLeft() const {
    // No estimate exists before the first address, and the pace below would divide by zero.
    if (asked_ == 0 || startMicros_ < 0 || predictedDoneMicros_ <= 0)
        return -1;
    const unsigned additional = comm_.Setup().AdditionalTimeoutMs();
    std::int64_t predictedLeft = 0;
    for (std::size_t i = settingIndex_; i < settings_.size(); ++i) {
        // The open setting still owes its remaining addresses, counting the current one. Each
        // later setting owes its whole range.
        const int count =
            i == settingIndex_ && settingOpen_ ? last_ - address_ + 1 : last_ - first_ + 1;
        predictedLeft += SilentAddressMicros(settings_[i], additional) * count;
    }
    // The settings still to come cost what their timing says, scaled by how the time went so
    // far against what it said.
    const double pace = static_cast<double>(comm_.GetClock().NowMicros() - startMicros_) /
                        static_cast<double>(predictedDoneMicros_);
    // For example, if the addresses so far took twice their predicted time and the rest predicts
    // 10 s, the result is 20 s, rounded to the nearest second.
    return static_cast<std::int64_t>(static_cast<double>(predictedLeft) * pace / 1e6 + 0.5);
}

std::string CLineFinder::StatusText() const {
    const std::int64_t seconds = SecondsLeft();
    if (seconds < 0)
        return {};
    return FillArguments(LoadString(kTimeLeftId), {TimeLeftText(seconds)});
}

StepResult CLineFinder::Step() {
    // The start time is taken on the first step, not at construction, so the pace does not include
    // time spent before the window ran.
    if (startMicros_ < 0)
        startMicros_ = comm_.GetClock().NowMicros();
    if (settingIndex_ >= settings_.size()) {
        RestoreLine();
        return StepResult::Finished();
    }
    // The line is marked changed before opening, so a failed open still restores the saved
    // choices.
    if (!settingOpen_) {
        const LineSetting& setting = settings_[settingIndex_];
        comm_.Setup().SetBaudChoice(BaudChoice(setting.baudRate));
        comm_.Setup().SetParityChoice(ParityChoice(setting.parity));
        lineChanged_ = true;
        if (!comm_.OpenPort()) {
            RestoreLine();
            return StepResult::Fail(); // the reason has been shown
        }
        // Each setting starts with an empty result and the cursor at the start of the range.
        current_ = LineSettingResult{setting, {}, {}, {}, false};
        address_ = first_;
        settingOpen_ = true;
    }
    AskAddress();
    // After the last address of a setting, the setting is closed in the same step. The next step
    // then opens the following setting.
    if (address_ > last_)
        EndSetting();
    if (settingIndex_ >= settings_.size()) {
        RestoreLine();
        return StepResult::Finished();
    }
    // A zero delay asks the next address at once. The exchange's own timeout is the pacing.
    return StepResult::Next(0);
}

void CLineFinder::AskAddress() {
    const LineSetting& setting = settings_[settingIndex_];
    std::uint16_t type = 0;
    const ModbusResult result = comm_.ReadRegisters(
        address_, reg::kType, 1, Exchange::Silent(0, comm_.PollTimeout()), &type);
    if (result == kModbusOk) {
        FoundInstrument found{address_, TypeIndex(type), {}, kNotRead};
        found.typeName = TypeName(found.typeIndex);
        std::uint16_t serial[2] = {};
        // The serial number gets one retry. If it fails, the instrument is still kept with the
        // not-read text.
        if (comm_.ReadRegisters(address_, reg::kSerialHigh, 2,
                                Exchange::Silent(kSerialRetries, comm_.PollTimeout()),
                                serial) == kModbusOk)
            found.serialNumber = SerialNumberText(serial[0], serial[1]);
        current_.instruments.push_back(std::move(found));
    } else if (result == kChecksumError || result == kReceiveError) {
        current_.garbled.push_back(address_);
    } else if (ResultCode(result) >= ResultCode(kExceptionIllegalFunction)) {
        current_.exceptions.push_back(address_);
    }
    // Every asked address adds its predicted cost, whatever the reply. `SecondsLeft` compares this
    // sum with the real elapsed time.
    predictedDoneMicros_ += SilentAddressMicros(setting, comm_.Setup().AdditionalTimeoutMs());
    ++address_;
    ++asked_;
}

void CLineFinder::EndSetting() {
    const int count = last_ - first_ + 1;
    // A single-address range can never count as a gateway. With addresses 1-10 and ten exceptions,
    // it is one.
    current_.gateway = count >= 2 && static_cast<int>(current_.exceptions.size()) == count;
    if (!current_.instruments.empty() || !current_.exceptions.empty() || !current_.garbled.empty())
        results_.push_back(current_);
    settingOpen_ = false;
    ++settingIndex_;
}

void CLineFinder::RestoreLine() {
    if (!lineChanged_)
        return;
    lineChanged_ = false;
    comm_.Setup().SetBaudChoice(savedBaudChoice_);
    comm_.Setup().SetParityChoice(savedParityChoice_);
    // A port that was closed before the run keeps only the restored choices and is not reopened.
    if (wasOpen_)
        (void)comm_.OpenPort();
}

} // namespace pondix
