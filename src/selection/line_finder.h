#pragma once
// Finding the line's settings: every baud rate and parity is tried over a range of addresses,
// each address asked once for its type register with the main list's short timeout, and every
// setting at which something answered is kept with what answered there: the instruments (type
// and serial number), the addresses whose replies came broken (two instruments on one address,
// or noise), and the exception replies, with a gateway that answers every address with an
// exception told apart. It runs as a procedure; the line is set back as it was at its end.
#include "procedure/procedure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

struct LineSetting {
    int baudRate = 9600;
    char parity = 'N'; // 'N', 'E' or 'O'
    bool operator==(const LineSetting&) const = default;
};

// The order that finds the common settings first: the baud rates from the most used, and for
// each of them no parity, even, odd.
inline constexpr int kFinderBaudRates[] = {9600, 19200, 38400, 115200, 57600,
                                           4800, 2400,  1200,  600,    300};
inline constexpr char kFinderParities[] = {'N', 'E', 'O'};
// All thirty settings in the finder's order.
std::vector<LineSetting> FinderSettings();

struct FoundInstrument {
    int address = 0;
    int typeIndex = 0;
    std::string typeName;
    std::string serialNumber; // "------" when it could not be read
};

struct LineSettingResult {
    LineSetting setting;
    std::vector<FoundInstrument> instruments;
    std::vector<int> garbled;    // replies with a wrong checksum or cut short
    std::vector<int> exceptions; // addresses that answered with an exception
    // Every address asked (two at least) answered with an exception: a gateway that answers for
    // whatever stands behind it, not an instrument at each address.
    bool gateway = false;
};

// "19200 baud, parity even".
std::string LineSettingText(const LineSetting& setting);
// The options of pondix-cli for the setting: "--baud 19200 --parity E".
std::string LineSettingOptions(const LineSetting& setting);
// What the result says, one line each: the instruments, then the broken replies and exceptions
// (or the gateway).
std::vector<std::string> LineSettingResultLines(const LineSettingResult& result);
// A time left as "1 h 05 min", "3 min 20 s" or "45 s".
std::string TimeLeftText(std::int64_t seconds);

// The time one address that does not answer costs at the setting, in microseconds: the silence
// before the request, the request on the wire and the quick timeout.
std::int64_t SilentAddressMicros(const LineSetting& setting, unsigned additionalTimeoutMs);
// The least time the sweep of count addresses at the setting takes on the wire: the silence
// before each request and the request itself (8 bytes), with nobody answering.
std::int64_t WireLimitMicros(const LineSetting& setting, int count);

class CLineFinder : public CProcedure {
public:
    // A range outside 1-247 or upside down is taken as the whole line.
    CLineFinder(CSerialComm& comm, int first, int last,
                std::vector<LineSetting> settings = FinderSettings());
    // Sets the line back if the run did not.
    ~CLineFinder() override;
    CLineFinder(const CLineFinder&) = delete;
    CLineFinder& operator=(const CLineFinder&) = delete;

    std::string Caption() const override;
    std::string Message() const override;
    std::vector<ProcedureField> Fields() const override;
    std::vector<std::string> FieldTexts() const override;
    int BarRange() const override;
    int BarPosition() const override;
    // The estimated time left.
    std::string StatusText() const override;
    bool CanStop() const override { return true; }
    bool CanCancel() const override { return true; }
    StepResult Step() override;
    void OnStop() override { RestoreLine(); }
    void OnCancel() override { RestoreLine(); }

    // The settings at which something answered, in the order tried (those of a stopped run
    // so far).
    const std::vector<LineSettingResult>& Results() const { return results_; }
    const std::vector<LineSetting>& Settings() const { return settings_; }
    int First() const { return first_; }
    int Last() const { return last_; }
    // Addresses asked so far over all settings.
    int Asked() const { return asked_; }
    // The time left in seconds, from the time the addresses took so far and what the settings
    // still to come cost by their timing; -1 before the first address.
    std::int64_t SecondsLeft() const;
    // Opens the line again with the baud rate and parity it had before the run (when it was
    // open then).
    void RestoreLine();

private:
    void AskAddress();
    void EndSetting();

    CSerialComm& comm_;
    int first_;
    int last_;
    std::vector<LineSetting> settings_;
    int savedBaudChoice_;
    int savedParityChoice_;
    bool wasOpen_;
    bool lineChanged_ = false;
    std::size_t settingIndex_ = 0;
    bool settingOpen_ = false;
    int address_ = 0;
    int asked_ = 0;
    LineSettingResult current_;
    std::vector<LineSettingResult> results_;
    std::int64_t startMicros_ = -1;
    std::int64_t predictedDoneMicros_ = 0;
};

} // namespace pondix
