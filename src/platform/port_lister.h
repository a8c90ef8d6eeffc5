#pragma once
// The serial ports present on this computer.
#include <string>
#include <vector>

namespace pondix {

struct PortInfo {
    std::string name;        // "COM3" on Windows, the device path ("/dev/ttyUSB0") elsewhere
    std::string description; // the system's description of the device, may be empty
};

class PortLister {
public:
    virtual ~PortLister() = default;
    virtual std::vector<PortInfo> ListPorts() = 0;
};

} // namespace pondix
