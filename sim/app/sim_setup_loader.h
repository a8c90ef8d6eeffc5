#pragma once
// The customer's instrument on the desk: a set-up file (a backup of any family) loaded into a
// simulated instrument, which then has the identification (type, serial number, program, set-up
// groups) and the set-up the file holds. The file is read with the program's own file readers, so
// a file that does not fit is refused with the words the program's restore uses.
#include "sim/families.h"

#include <string>

namespace pondix::sim {

// Loads the set-up file at path into the instrument. Empty on success; otherwise the reader's
// message (the instrument may then hold part of the file, and is not to be served).
std::string LoadSetUpFile(StandardInstrument& instrument, const std::string& path);

} // namespace pondix::sim
