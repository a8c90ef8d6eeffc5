#pragma once
// The listing of a set-up file as the viewer shows and prints it: identification, optional
// information and set-up parameters with their labels, value texts and units.
#include "files/setup_file.h"
#include "platform/owner.h"

#include <functional>
#include <string>
#include <string_view>

namespace pondix {

class Prompter;

struct SetUpFileListing {
    std::string fileName;           // without folder: the title of the printout
    std::string userText;           // the USER_INFO lines as read, line ends included
    std::string identificationText; // INSTR_ID lines as label TAB value text BLANK unit
    std::string setUpText; // SET_UP lines the same way; text parameters after an empty line
};

// Reads the listing of the selected file: opened read-only, checked, read and closed again on
// every path. Every failure has been shown to the user (the messages of the set-up file, or
// "File data error" for a text parameter section without its end); the listing is then empty.
SetUpFileResult ReadSetUpFileListing(CSetUpFile& file, OwnerHandle owner,
                                     SetUpFileListing& listing);

// The listing box: "INSTRUMENT INFORMATION", the identification, "SET-UP DATA", the set-up,
// in the tab form of the file (bytes as read, CR LF line ends).
std::string ListingText(const SetUpFileListing& listing);

// The print form of a section: the part of a line before its first tab padded with blanks to 35
// characters, then the rest; lines without a tab stay as they are.
std::u32string PrintForm(std::u32string_view sectionText);
inline constexpr int kPrintLabelWidth = 35;

// Everything the printout holds below its page headers, decoded: each part's heading, a row of
// "-" as long as the heading, its text, and two empty lines between the parts.
std::u32string PrintedListing(const SetUpFileListing& listing);

// The printed listing of a file as UTF-8 text with LF line ends, for a console. Ok, or the code
// of a failure that has been shown through the prompter.
SetUpFileResult ListSetUpFile(const std::string& path, Prompter& prompter, std::string& text);
// The same text handed to write a piece at a time, with the file read through once it has been
// checked, so that memory stays bounded whatever the size of the file. Nothing is written when
// the file is refused.
SetUpFileResult ListSetUpFile(const std::string& path, Prompter& prompter,
                              const std::function<void(std::string_view)>& write);

// Text with every line end (CR LF, a lone CR, LF) as one LF, as the screen shows it.
std::u32string WithLineFeeds(std::u32string_view text);

} // namespace pondix
