#pragma once
// A set-up file edited in its family's set-up sheet, without the instrument: the file is read into
// the family's model, the sheet edits the model, and OK writes the file back (Save as another).
#include <string>

class QWidget;

namespace pondix {

class CSerialComm;

// Runs the sheet on the set-up file at path. A file that cannot be read, is no valid set-up file
// or is of a type without a set-up sheet is refused with the reader's messages. True when the file,
// or a copy under another name, was written.
bool EditSetUpFileInSheet(CSerialComm& comm, const std::string& path, QWidget* parent);

} // namespace pondix
