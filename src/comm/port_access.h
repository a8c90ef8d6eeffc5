#pragma once
// What a user can do when the operating system refuses to open a serial device.
#include <string>

namespace pondix {

// Advice for a device that could not be opened for lack of permission: on POSIX systems the
// membership of the group that owns the device node, read off the node itself. Empty where there
// is nothing useful to say.
std::string PortPermissionAdvice(const std::string& device);

} // namespace pondix
