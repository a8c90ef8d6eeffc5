/*
 * Loads, stores and lists the serial line's parameters. Load reads baud, parity, extra timeout and
 * echo through LoadLineValues, then picks the port. On Windows a stored COM number is kept only
 * when that port is present. Elsewhere a stored name is kept when it is an extra port, a typed
 * port or a present port, and with nothing stored the naturally smallest listed port is taken.
 * BuildPortList merges enumerated and extra ports, drops repeated names and sorts them with
 * NaturalLess, adding the record's own typed port in its place. Store writes the same values back,
 * and BaudRate and ParityLetter turn the choices into what the master reads.
 */
#include "comm/comm_setup.h"

#include "platform/network_port.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace pondix {

namespace {

constexpr int kDefaultBaudRate = 9600;
constexpr char kParityLetters[] = {'N', 'E', 'O'};

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The index of a stored rate in kBaudRates. A rate not in the table, such as 14400, gives the 9600
// choice.
int ChoiceOfBaud(int baudRate) {
    const auto it = std::find(std::begin(kBaudRates), std::end(kBaudRates), baudRate);
    return it == std::end(kBaudRates) ? kDefaultBaudChoice
                                      : static_cast<int>(it - std::begin(kBaudRates));
}

#ifdef _WIN32
// The n of "COMn", or 0 when the name is not a COM port.
int ComPortNumber(const std::string& name) {
    // COM12 gives 12, while "COM" (too short), "COMx" and "COM1a" give 0.
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return 0;
    int number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        // A digit run long enough to risk overflowing int gives 0 instead.
        if (!IsDigit(name[i]) || number > 100000)
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}
#endif

bool Contains(const std::vector<PortInfo>& ports, const std::string& name) {
    return std::any_of(ports.begin(), ports.end(),
                       [&](const PortInfo& p) { return p.name == name; });
}

std::string DisplayLine(const PortInfo& port) {
    return port.description.empty() ? port.name : port.name + " (" + port.description + ")";
}

} // namespace

// Walks both names together, comparing digit runs by value and other characters as unsigned bytes.
// For example, in ttyS2 against ttyS10 the "ttyS" parts are equal, then the runs 2 and 10 have
// lengths 1 and 2, so ttyS2 is less.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t endA = i;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            std::size_t endB = j;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            // Leading zeros do not make a number larger.
            std::size_t startA = i;
            // Leading zeros are skipped but the last digit stays, so "000" compares as "0".
            while (startA + 1 < endA && a[startA] == '0')
                ++startA;
            std::size_t startB = j;
            while (startB + 1 < endB && b[startB] == '0')
                ++startB;
            const std::size_t lengthA = endA - startA;
            const std::size_t lengthB = endB - startB;
            // With leading zeros gone, a shorter run is a smaller number. Runs of equal length
            // compare digit by digit as text.
            if (lengthA != lengthB)
                return lengthA < lengthB;
            if (const int c = a.compare(startA, lengthA, b, startB, lengthB); c != 0)
                return c < 0;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // One name ran out first, so it is a prefix of the other and comes first: COM sorts before
    // COM1.
    if (i < a.size() || j < b.size())
        return i == a.size();
    return a < b; // equal as numbers ("ttyS02", "ttyS2"): keep a fixed order
}

CCommSetup::CCommSetup(SettingsStore& settings, PortLister& ports, std::vector<PortInfo> extraPorts)
    : settings_(settings), ports_(ports), extraPorts_(std::move(extraPorts)) {
    Load();
}

// Only the line values are read. The given name is kept as it stands, even when it is empty or
// absent from the machine.
CCommSetup::CCommSetup(SettingsStore& settings, PortLister& ports, const std::string& givenPort)
    : settings_(settings), ports_(ports), portName_(givenPort) {
    LoadLineValues();
}

bool CCommSetup::IsTypedDevicePath(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return false;
#else
    // Only an absolute path naming an existing character device counts. A failed status check
    // counts as not typed.
    if (name.empty() || name.front() != '/')
        return false;
    std::error_code error;
    return std::filesystem::is_character_file(name, error) && !error;
#endif
}

bool CCommSetup::IsTypedPort(const std::string& name) {
    return IsTypedDevicePath(name) || ParseNetworkPort(name).has_value();
}

std::vector<PortInfo> CCommSetup::PresentPorts() {
    std::vector<PortInfo> present;
    // Enumerated ports come before extra ports, and a name seen twice keeps its first entry. On
    // Windows only COM names with a positive number pass.
    for (auto& port : ports_.ListPorts()) {
#ifdef _WIN32
        if (ComPortNumber(port.name) <= 0)
            continue;
#else
        if (port.name.empty())
            continue;
#endif
        if (!Contains(present, port.name))
            present.push_back(std::move(port));
    }
    for (const auto& port : extraPorts_) {
        if (!port.name.empty() && !Contains(present, port.name))
            present.push_back(port);
    }
    // Sorted so that COM3 precedes COM10 and ttyS2 precedes ttyS10.
    std::stable_sort(present.begin(), present.end(), [](const PortInfo& x, const PortInfo& y) {
        return NaturalLess(x.name, y.name);
    });
    return present;
}

std::vector<PortEntry> CCommSetup::BuildPortList() {
    std::vector<PortInfo> ports = PresentPorts();
    // The record's own port is added only when enumeration misses it and it is typed. It goes
    // before the first port that sorts after it, or at the end when none does.
    if (!portName_.empty() && !Contains(ports, portName_) && IsTypedPort(portName_)) {
        const auto at = std::find_if(ports.begin(), ports.end(), [&](const PortInfo& p) {
            return NaturalLess(portName_, p.name);
        });
        ports.insert(at, PortInfo{portName_, {}});
    }

    std::vector<PortEntry> list;
    // Entry 0 is always NONE with an empty name, which the dialog maps back to no port.
    list.push_back({"", kNoPortText});
    for (const auto& port : ports) {
#ifdef _WIN32
        const int number = ComPortNumber(port.name);
        // On Windows an enumerated COM port is shown as COMn followed by its description in
        // brackets, even an empty one. Extra ports keep the plain form.
        if (number > 0 && !Contains(extraPorts_, port.name)) {
            list.push_back(
                {port.name, "COM" + std::to_string(number) + " (" + port.description + ")"});
            continue;
        }
#endif
        list.push_back({port.name, DisplayLine(port)});
    }
    return list;
}

void CCommSetup::Load() {
    LoadLineValues();
#ifdef _WIN32
    // The stored value is a COM number, 1 by default. A value of 0 or less means no port, and a
    // COM port not present now also leaves no port.
    const int number = settings_.GetInt(kCommSection, kComPortValue, 1);
    const std::string stored = number > 0 ? "COM" + std::to_string(number) : std::string();
    portName_ = !stored.empty() && Contains(PresentPorts(), stored) ? stored : std::string();
#else
    // Without a stored port the first port of the machine is taken, as COM1 is on a PC that
    // has one.
    if (!settings_.Contains(kCommSection, kComPortValue)) {
        // Picks the smallest non-empty name in natural order. When the machine lists no port, the
        // port stays empty.
        portName_.clear();
        for (const auto& port : ports_.ListPorts()) {
            if (!port.name.empty() && (portName_.empty() || NaturalLess(port.name, portName_)))
                portName_ = port.name;
        }
    } else {
        // A device path or an extra port is taken as it stands; only a bare name is looked for
        // among the ports present.
        const std::string stored = settings_.GetText(kCommSection, kComPortValue, "");
        // Extra and typed ports are taken without a lookup. An empty value or the NONE text gives
        // no port.
        const bool known = Contains(extraPorts_, stored) || IsTypedPort(stored);
        portName_ =
            known || (!stored.empty() && stored != kNoPortText && Contains(PresentPorts(), stored))
                ? stored
                : std::string();
    }
#endif
}

void CCommSetup::LoadLineValues() {
    baudChoice_ = ChoiceOfBaud(settings_.GetInt(kCommSection, kBaudValue, kDefaultBaudRate));

    // Any text not starting with E or O, including an empty one, means no parity.
    const std::string parity = settings_.GetText(kCommSection, kParityValue, "");
    parityChoice_ = 0;
    if (!parity.empty() && parity.front() == 'E')
        parityChoice_ = 1;
    else if (!parity.empty() && parity.front() == 'O')
        parityChoice_ = 2;

    // A negative or huge stored value would make every receive wait for ages.
    const int timeout = settings_.GetInt(kCommSection, kAdditionalTimeoutValue, 0);
    // A stored -5 gives 0 and a stored 5000 gives 1000.
    additionalTimeoutMs_ =
        static_cast<unsigned>(std::clamp(timeout, 0, static_cast<int>(kMaxAdditionalTimeoutMs)));
    adapterEchoes_ = settings_.GetInt(kCommSection, kAdapterEchoesValue, 0) != 0;
}

void CCommSetup::Store() {
    settings_.SetInt(kCommSection, kBaudValue, BaudRate());
    settings_.SetText(kCommSection, kParityValue, std::string(1, ParityLetter()));
#ifdef _WIN32
    // On Windows only the COM number is stored. An empty or non-COM name stores 0, which Load
    // reads back as no port.
    settings_.SetInt(kCommSection, kComPortValue, ComPortNumber(portName_));
#else
    // No port is stored as the NONE text rather than empty, and Load reads that back as no port.
    settings_.SetText(kCommSection, kComPortValue, portName_.empty() ? kNoPortText : portName_);
#endif
    settings_.SetInt(kCommSection, kAdditionalTimeoutValue, static_cast<int>(additionalTimeoutMs_));
    settings_.SetInt(kCommSection, kAdapterEchoesValue, adapterEchoes_ ? 1 : 0);
}

int CCommSetup::BaudRate() const {
    // A choice set outside the table falls back to 9600 instead of reading past kBaudRates.
    if (baudChoice_ < 0 || baudChoice_ >= kBaudChoiceCount)
        return kDefaultBaudRate;
    return kBaudRates[baudChoice_];
}

char CCommSetup::ParityLetter() const {
    // A parity choice outside 0-2 gives 'N'.
    if (parityChoice_ < 0 || parityChoice_ >= static_cast<int>(std::size(kParityLetters)))
        return kParityLetters[0];
    return kParityLetters[parityChoice_];
}

} // namespace pondix
