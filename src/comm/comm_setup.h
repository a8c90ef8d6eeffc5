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

struct PortEntry {
    std::string name;    // "" for "NONE", else the port's name (device path or COMn)
    std::string display; // the line shown in the list
};

class CCommSetup {
public:
    CCommSetup(SettingsStore& settings, PortLister& ports);
    virtual ~CCommSetup() = default;

    // Reads the stored values, normalising what is out of range.
    void Load();
    // Writes the record's values to the settings.
    void Store();
    // The port list afresh: "NONE" first, then the present ports in natural order, plus the
    // record's own port when it is a typed device path that enumeration does not show.
    std::vector<PortEntry> BuildPortList();

    // What the master reads.
    int BaudRate() const; // 9600 for a choice outside 0-9
    char ParityLetter() const;
    const std::string& PortName() const { return portName_; }
    unsigned AdditionalTimeoutMs() const { return additionalTimeoutMs_; }

    // What the dialog edits.
    int BaudChoice() const { return baudChoice_; }
    void SetBaudChoice(int choice) { baudChoice_ = choice; }
    int ParityChoice() const { return parityChoice_; }
    void SetParityChoice(int choice) { parityChoice_ = choice; }
    void SetPortName(const std::string& name) { portName_ = name; }
    void SetAdditionalTimeoutMs(unsigned ms) { additionalTimeoutMs_ = ms; }

private:
    SettingsStore& settings_;
    PortLister& ports_;
    int baudChoice_ = kDefaultBaudChoice; // 0-9
    int parityChoice_ = 0;                // 0 none, 1 even, 2 odd
    std::string portName_;                // empty for none
    unsigned additionalTimeoutMs_ = 0;    // 0-1000
};

} // namespace pondix
