#pragma once
// The comparison of a set-up file with an instrument's set-up: each parameter of the file that
// the instrument has and whose value differs, with the texts of both values.
#include "files/restore.h"
#include "platform/owner.h"

#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

struct SetUpDifference {
    int reg;
    std::string label;
    std::string fileText;
    std::string instrumentText;
};

// Reads the instrument's set-up at address (the family of typeIndex) and the chosen file, and
// lists the differences in register order, labelled as the instrument's pages label them. A file
// of another family or type than the restore takes is refused with the restore's message; a slot
// the type does not use is not compared. False after a failure has been shown.
bool CompareSetUpFile(CSerialComm& comm, CSetUpFile& file, int typeIndex, int address,
                      OwnerHandle owner, std::vector<SetUpDifference>& differences);

} // namespace pondix
