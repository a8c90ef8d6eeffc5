#pragma once
// The backup of one instrument's set-up into a set-up file: the instrument is checked (family,
// state), its identification and whole set-up are read through the family's set-up model, and the
// file is written section by section. The instrument is only read. The backup dialog and
// pondix-cli both run it; every message goes through the line's prompter.
#include "files/setup_file.h"
#include "platform/owner.h"

#include <ctime>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

// The optional information: 8 lines of at most 145 characters.
inline constexpr int kUserInfoLines = 8;
inline constexpr std::size_t kUserInfoLineLength = 145;

enum class BackupOutcome {
    Done,
    Failed, // after its message
    NoFile, // no file chosen, or it could not be created: the user chooses again
    // A line of the optional information begins with "[" or holds a character the file cannot
    // keep: the user edits it.
    BadUserText,
    NotImplemented, // a family without backup (PEL 3): its message, nothing written
    NotAFamily,     // a type without set-up files: said so
};

// The 8 lines of the USER_INFO section from the text of the optional information (lines ended by
// LF or CR LF): longer lines are cut, missing lines are empty.
std::vector<std::string> UserInfoLines(const std::string& text);

// The optional information proposed when a file is chosen: the local time, the instrument type
// and the address, one a line (CR LF between them).
std::string ProposedUserInfo(int typeIndex, int address, std::time_t now);

// The caption of the backup dialog (or of the restore dialog): the family's text, a blank and the
// address; question marks for a type without set-up files.
std::string BackupCaption(int typeIndex, int address);

// Backs up the instrument at address into the file chosen in file (the dialog's type index
// decides the family). Shows the outcome, success included.
BackupOutcome RunBackup(CSerialComm& comm, CSetUpFile& file, int typeIndex, int address,
                        const std::string& userInfo, OwnerHandle owner);

} // namespace pondix
