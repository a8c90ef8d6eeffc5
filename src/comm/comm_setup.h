#pragma once
// The serial line's parameters: loaded from the settings at start, read by the master at every
// opening of the port, stored at every OK of the line parameters dialog.
#include "platform/port_lister.h"
#include "platform/settings_store.h"

#include <string>
#include <vector>

namespace pondix {

inline constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr int kBaudChoiceCount = 10;
inline constexpr int kDefaultBaudChoice = 5; // 9600
inline constexpr unsigned kMaxAdditionalTimeoutMs = 1000;

// The settings section and its values.
inline constexpr const char* kCommSection = "Comm Param";
inline constexpr const char* kBaudValue = "Baud";
inline constexpr const char* kParityValue = "Parity";
inline constexpr const char* kComPortValue = "Com Port";
inline constexpr const char* kAdditionalTimeoutValue = "Additional rec. timeout";
// 1 when the line's adapter hands back what it sends (some RS-485 adapters hear themselves).
inline constexpr const char* kAdapterEchoesValue = "Adapter echoes";

// The first line of the port list, standing for no port.
inline constexpr const char* kNoPortText = "NONE";

struct PortEntry {
    std::string name;    // "" for "NONE", else the port's name (device path or COMn)
    std::string display; // the line shown in the list
};

// Port names in natural order: digit runs compare as numbers, so ttyS2 comes before ttyS10 and
// COM3 before COM10.
bool NaturalLess(const std::string& a, const std::string& b);

class CCommSetup {
public:
    // Loads the stored values at once. The serial ports are walked only where the stored port
    // must be looked for among them: never for a device path or an extra port, at most once.
    CCommSetup(SettingsStore& settings, PortLister& ports, std::vector<PortInfo> extraPorts = {});
    // Loads the stored values but the port, which is the one given (the command line's --port):
    // the serial ports are not walked at all.
    CCommSetup(SettingsStore& settings, PortLister& ports, const std::string& givenPort);
    virtual ~CCommSetup() = default;

    // Reads the stored values, normalising what is out of range.
    void Load();
    // Writes the record's values to the settings.
    void Store();
    // The port list afresh: "NONE" first, then the present ports and the extra ports in natural
    // order, plus the record's own port when it is a typed port (IsTypedPort) that enumeration
    // does not show.
    std::vector<PortEntry> BuildPortList();

    // Ports that no enumeration finds but that the list offers all the same (the simulated line
    // while it runs). A later Load() accepts them as stored ports.
    void SetExtraPorts(std::vector<PortInfo> ports) { extraPorts_ = std::move(ports); }

    // True for a device path typed by the user that exists as a character device (pseudo-
    // terminals and /dev/serial/by-id names are not enumerated). Always false on Windows.
    static bool IsTypedDevicePath(const std::string& name);
    // True for a port that no enumeration shows but that the user may type: such a device path,
    // or a valid serial device server or gateway name (tcp://HOST:PORT, mbtcp://HOST[:PORT]).
    static bool IsTypedPort(const std::string& name);

    // What the master reads.
    int BaudRate() const; // 9600 for a choice outside 0-9
    char ParityLetter() const;
    const std::string& PortName() const { return portName_; }
    unsigned AdditionalTimeoutMs() const { return additionalTimeoutMs_; }
    // The master reads its own request back before it waits for the reply.
    bool AdapterEchoes() const { return adapterEchoes_; }

    // What the dialog edits.
    int BaudChoice() const { return baudChoice_; }
    void SetBaudChoice(int choice) { baudChoice_ = choice; }
    int ParityChoice() const { return parityChoice_; }
    void SetParityChoice(int choice) { parityChoice_ = choice; }
    void SetPortName(const std::string& name) { portName_ = name; }
    void SetAdditionalTimeoutMs(unsigned ms) { additionalTimeoutMs_ = ms; }
    void SetAdapterEchoes(bool on) { adapterEchoes_ = on; }

private:
    std::vector<PortInfo> PresentPorts();
    // Everything stored but the port.
    void LoadLineValues();

    SettingsStore& settings_;
    PortLister& ports_;
    std::vector<PortInfo> extraPorts_;
    int baudChoice_ = kDefaultBaudChoice; // 0-9
    int parityChoice_ = 0;                // 0 none, 1 even, 2 odd
    std::string portName_;                // empty for none
    unsigned additionalTimeoutMs_ = 0;    // 0-1000
    bool adapterEchoes_ = false;
};

} // namespace pondix
