#pragma once
// What a user can do when the operating system refuses to open a serial device, or a serial
// device server (tcp://HOST:PORT) or a Modbus TCP gateway (mbtcp://HOST[:PORT]) cannot be reached.
#include "platform/serial_line.h"

#include <string>

namespace pondix {

// Advice for a device that could not be opened for lack of permission: on POSIX systems the
// membership of the group that owns the device node, read off the node itself. Empty where there
// is nothing useful to say.
std::string PortPermissionAdvice(const std::string& device);

// What is wrong with a network port name (tcp://HOST:PORT, mbtcp://HOST[:PORT]); empty for a valid
// one and for a name that is not a network port name at all.
std::string NetworkPortNameProblem(const std::string& name);

// Why the line through the device server or gateway named could not be opened, in words the user
// can act on; systemReason is the operating system's, used where nothing more useful can be said.
std::string NetworkPortAdvice(const std::string& name, OpenError error,
                              const std::string& systemReason);

} // namespace pondix
