#pragma once
// The serial ports the system enumerates. Pseudo-terminals and /dev/serial/by-id links are not
// among them; the port choice offers a typed device path for those.
#include "platform/port_lister.h"

namespace pondix {

class QtPortLister : public PortLister {
public:
    // Windows: the port name (COM3). Elsewhere: the device path (/dev/ttyUSB0), which is what
    // QSerialPort and the settings keep.
    std::vector<PortInfo> ListPorts() override;
};

} // namespace pondix
