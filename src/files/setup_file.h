#pragma once
// Set-up files (backup files): an instrument's identification, set-up and a few lines of user text
// in named sections of a plain 8-bit text file (the instruments' code page) with CR LF line ends.
// Backup writes them, restore reads them back into an instrument, the viewer shows and prints
// them.
//
//   [FILE_ID]     time stamp of the start of the backup
//   [INSTR_ID]    15 value lines: the instrument identification
//   [USER_INFO]   8 lines of free text
//   [SET_UP]      one value line per numeric set-up parameter
//   [STR_SET_UP]  one string line per text parameter (MIV only, optional)
//   [FILE_OK]     time stamp of the completed backup; a file without it is rejected
//
// Every section ends with "[End]". Value line: register TAB value TAB label TAB value text BLANK
// unit; string line: register TAB text TAB label TAB text.
#include "files/file_primitives.h"
#include "platform/owner.h"

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pondix {

class Prompter;

enum SetUpFileSection : int {
    kSectionEnd = 0, // the closing line of every section, never a section of its own
    kSectionFileId = 1,
    kSectionUserInfo = 2,
    kSectionInstrId = 3,
    kSectionSetUp = 4,
    kSectionStrSetUp = 5,
    kSectionFileOk = 6,
};

enum class SetUpFileResult : int {
    Ok = 0,
    SeekFailed = 1,
    ReadFailed = 2,
    WriteFailed = 3,
    OpenFailed = 4,
    DataError = 5, // a line too long or not of the expected form
    EndOfFile = 6, // inside the line reader
    NoFileSelected = 7,
    NotValid = 9, // not a valid set-up file
    SectionNotFound = 10,
    EndOfSection = 11, // the line reader met "[End]"
    SectionNotClosed = 12,
};

// The longest line the readers take: its line end must lie within this many bytes.
inline constexpr std::size_t kSetUpFileMaxLine = 400;
// Values a value line may hold; anything beyond is a data error.
inline constexpr double kSetUpFileValueLimit = 99999999.99999999;

// Default extension and file-dialog filter (string ids) of the set-up files of an instrument type;
// 0 for a type that has none.
int SetUpFileExtensionId(int typeIndex);
int SetUpFileFilterId(int typeIndex);
// The filter of the viewer, which offers every family.
inline constexpr int kAllSetUpFilesFilterId = 10615;

// The time-stamp line ("2009-03-02  14:05:09", local time); empty if it cannot be formatted.
std::string SetUpFileTimeStamp(std::time_t time);

class CSetUpFile {
public:
    explicit CSetUpFile(Prompter& prompter);
    // Closes a file that is still open; callers close it themselves on every path all the same.
    virtual ~CSetUpFile();
    CSetUpFile(const CSetUpFile&) = delete;
    CSetUpFile& operator=(const CSetUpFile&) = delete;

    void SetFileName(const std::string& path);
    void ClearFileName();
    bool IsFileSelected() const { return fileSelected_ != 0; }
    const std::string& GetFileName() const { return path_; }
    bool IsOpen() const { return handle_ != kNoFileHandle; }

    // Copies an existing file to its safety copy (path + ".bak") and creates the file anew.
    SetUpFileResult CreateForWrite(OwnerHandle owner);
    SetUpFileResult OpenForRead(OwnerHandle owner, bool readOnly);
    // False if closing failed or nothing was open; reports nothing.
    bool Close();

    static std::string SectionHeader(SetUpFileSection section);
    SetUpFileResult WriteSectionHeader(SetUpFileSection section, OwnerHandle owner);
    // The text (UTF-8) is written in the instruments' code page (instrument/code_page_codec.h).
    SetUpFileResult WriteLine(const std::string& text, OwnerHandle owner, bool addLineEnd);
    // Lines without their line end.
    static std::string FormatValueLine(int reg, float value, const std::string& label,
                                       const std::string& valueText, const std::string& unit);
    static std::string FormatStringLine(int reg, const std::string& text, const std::string& label);

    // The next line with its line end, after dropping fieldsToDrop leading tab-separated fields.
    SetUpFileResult ReadLine(OwnerHandle owner, int fieldsToDrop, std::string& line);
    // Positions the file at the first content line of the section.
    SetUpFileResult FindSection(SetUpFileSection section, OwnerHandle owner);
    // The section exists and is closed by "[End]".
    SetUpFileResult CheckSection(SetUpFileSection section, OwnerHandle owner);
    // Ok or NotValid (with message 10630 when show is set).
    SetUpFileResult Validate(bool show, OwnerHandle owner);
    // The content lines of the section, line ends included; text is left as it was when the
    // section is not found.
    SetUpFileResult ReadSection(SetUpFileSection section, OwnerHandle owner, int fieldsToDrop,
                                std::string& text);
    // The same lines handed over one at a time, so that a section of any size is read through
    // in bounded memory; found (when given) is called once the section has been found. The
    // results are those of ReadSection.
    SetUpFileResult ReadSectionLines(SetUpFileSection section, OwnerHandle owner, int fieldsToDrop,
                                     const std::function<void(std::string_view)>& line,
                                     const std::function<void()>& found = {});
    SetUpFileResult ReadValueLine(OwnerHandle owner, unsigned& reg, float& value);
    // The text is decoded from the code page: UTF-8, as the program's texts.
    SetUpFileResult ReadStringLine(OwnerHandle owner, unsigned& reg, std::string& text);

    Prompter& GetPrompter() { return prompter_; }
    // 10630 "Selected file is not a valid set-up file" with the path, in an error box.
    void ShowNotValid(OwnerHandle owner);

private:
    void ShowDataError(OwnerHandle owner);
    // The next line at the read position, line end included, without dropping fields; DataError
    // is not shown here. The line stays valid until the next read.
    SetUpFileResult NextLine(OwnerHandle owner, std::string_view& line);
    // Moves the read position; the buffer is kept when the position lies within it.
    SetUpFileResult SeekTo(std::int64_t position, OwnerHandle owner);
    void DropBuffer();
    // The first header line of every section, found in one pass over the file.
    SetUpFileResult IndexSections(OwnerHandle owner);

    // Lines are taken from a buffer of the file rather than read one system call at a time.
    std::vector<char> buffer_;
    std::int64_t bufferStart_ = 0; // the file position of buffer_[0]
    std::size_t bufferLength_ = 0;
    std::size_t cursor_ = 0; // the read position within the buffer
    bool atEnd_ = false;     // the buffer holds the end of the file

    // The positions after each section's header line (-1: not before stopPosition), what the
    // section's check finds (the first line after the header that starts with "[" is "[End]" or
    // not; unknown when the pass stopped first), and where the pass stopped at a line it could
    // not take (-1: it read the file to its end).
    struct SectionIndex {
        bool built = false;
        std::array<std::int64_t, 7> contentStart{};
        std::array<bool, 7> closureKnown{};
        std::array<SetUpFileResult, 7> closure{};
        std::int64_t stopPosition = -1;
    };
    SectionIndex index_;

    FileHandle handle_ = kNoFileHandle;
    std::int32_t fileSelected_ = 0;
    std::string path_;
    Prompter& prompter_;
};

} // namespace pondix
