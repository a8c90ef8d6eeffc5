#pragma once
// The backup of the set-up before an upgrade or a default set-up: into a named file, or into a
// time-stamped file of the instrument in a backup folder. It runs the set-up file backup, so the
// file can be compared with the instrument or restored into it afterwards.
#include "platform/owner.h"

#include <ctime>
#include <string>

namespace pondix {

class CSerialComm;

// The time-stamped file in the folder for the instrument: type, address, local date and time,
// and the family's extension ("ORV3_1_20261214-193000.orv"); empty for a type without set-up
// files.
std::string TimeStampedBackupPath(const std::string& folder, int typeIndex, int address,
                                  std::time_t now);

// Backs up the set-up of the instrument at the address into file, or, when file is empty, into a
// time-stamped file in folder (made when missing). The file written goes to written. False when
// the backup failed: the reasons and the refusal (failureId, %1 the file) have been shown.
bool BackUpSetUpFirst(CSerialComm& comm, int address, const std::string& file,
                      const std::string& folder, int failureId, OwnerHandle owner,
                      std::string& written);

} // namespace pondix
