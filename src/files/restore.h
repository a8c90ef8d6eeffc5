#pragma once
// The restore of a set-up file into an instrument: the instrument and the file are checked
// against each other (family, set-up version, program), the instrument is put into its remote
// restore state, every parameter of the file that the instrument has is written, the instrument
// checks the result (not the ORV family) and saves it. A failure after the restore state was
// entered sends the exit without saving, so that the instrument keeps its previous set-up. The
// restore dialog and pondix-cli both run it; every question and message goes through the line's
// prompter.
#include "files/setup_file.h"
#include "instrument/instrument_info.h"
#include "instrument/registers.h"
#include "platform/owner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

inline constexpr std::size_t kRestoreMaxValues = 500;
inline constexpr std::size_t kRestoreMaxTexts = 50;
inline constexpr int kRestoreFirstValueReg = reg::kSetUpValuesFirst;
inline constexpr int kRestoreLastValueReg = reg::kSetUpValuesLast;

struct RestoreValue {
    unsigned reg = 0;
    float value = 0.0F;
};
struct RestoreText {
    unsigned reg = 0;
    std::string text;
};

// What ReadRestoreFile takes from a set-up file.
struct RestoreFileData {
    CInstrumentInfo info; // of the file
    std::vector<RestoreValue> values;
    std::vector<RestoreText> texts;
    int ParametersInFile() const { return static_cast<int>(values.size() + texts.size()); }
};

enum class RestoreOutcome {
    Done,       // the report has been shown (with or without warnings)
    Failed,     // after its message
    NotDone,    // the user said No to a question: nothing was sent after the identification
    NoFile,     // no file chosen: the user chooses one
    NotAFamily, // a type without set-up files (said so; the PEL 3 shows its own message)
};

struct RestoreReport {
    int inFile = 0;
    int inInstrument = 0;
    int restored = 0;
    bool defaults = false; // the instrument set some parameters to their defaults
    bool warnings = false;
};

// The caption of the restore dialog: the family's text, a blank and the address.
std::string RestoreCaption(int typeIndex, int address);

// Reads the file of file (selected) into data, checking every value and text line against the
// instrument information instr (the text lines must lie in its string group). True on success;
// otherwise failure (the restore's "Restore operation failed !") and the reason have been shown.
bool ReadRestoreFile(CSetUpFile& file, const CInstrumentInfo& instr, OwnerHandle owner,
                     RestoreFileData& data, const std::string& failure);

// Writes the values of data whose registers lie from low to high in the fewest requests (runs of
// consecutive registers, at most 50 floats each). False after the failure has been reported;
// written counts the values written.
bool WriteValueRange(CSerialComm& comm, int address, const std::vector<RestoreValue>& values,
                     int low, int high, OwnerHandle owner, int& written);

// Restores the chosen file into the instrument at address (the dialog's type index decides the
// family). report, when given, receives the counts of a restore that was done.
RestoreOutcome RunRestore(CSerialComm& comm, CSetUpFile& file, int typeIndex, int address,
                          OwnerHandle owner, RestoreReport* report = nullptr);

} // namespace pondix
