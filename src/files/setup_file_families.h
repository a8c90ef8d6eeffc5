#pragma once
// What backup and restore need to know of each instrument family, by the type index a family
// window gives them: captions, the refusals, which groups the file holds, whether the instrument
// checks a restored set-up, and the family's set-up model. A new family is one more row.
#include "setup/setup_model.h"

#include <memory>
#include <vector>

namespace pondix {

class CSerialComm;

struct SetUpFileFamily {
    int typeIndex;
    int backupCaptionId;
    int restoreCaptionId;
    int wrongInstrumentId; // "Connected instrument is NOT ..."
    int wrongFileId;       // "Selected file is not a valid ... set-up file"
    // A file of this other type is taken after this question (an ORV 3 file into an ORV 5P);
    // 0 for none.
    int askedFileType;
    int askedFileQuestionId;
    bool checksRestore;   // coil 105 after the values are written
    bool batchAndStrings; // the batch group and the text parameters are backed up
    // A normal slot written as "Not used:" with value 0, or -1.
    int notUsedSlot;
    // The normal slots that decide where the instrument answers: address, baud rate, data
    // format, serial mode, Profibus address.
    std::vector<int> commSlots;
    // The family's model; nullptr while backup and restore are not implemented for it.
    std::unique_ptr<CSetUpModel> (*makeModel)(CSerialComm& comm);
};

// The row of a dialog's type index; nullptr for a type without set-up files.
const SetUpFileFamily* FindSetUpFileFamily(int typeIndex);

} // namespace pondix
