/*
 * Reads and writes set-up files: text lines in the instruments' code page, grouped into bracketed
 * sections that each close at an [End] line. CSetUpFile owns one file handle and a read buffer;
 * NextLine cuts lines out of that buffer, IndexSections makes one pass noting where each section's
 * content starts and whether [End] closes it, and FindSection, CheckSection, Validate and the Read
 * methods seek by that index. Value lines hold a register and a number in C notation, string lines
 * a register and a tab-bounded text. Opening, creating, closing and writing drop both buffer and
 * index, so the next search indexes the file anew.
 */
#include "files/setup_file.h"

#include "instrument/code_page_codec.h"
#include "platform/prompter.h"
#include "resources/string_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace pondix {
namespace {

constexpr int kNoFileSelectedId = 10621;
constexpr int kFileDataErrorId = 10624;
constexpr int kNotValidId = 10630;
constexpr int kSafetyCopyExtensionId = 10605;

// SectionHeader looks a name up by the section's enum value, so this order must follow
// SetUpFileSection.
constexpr std::array<const char*, 7> kSectionNames{"End",    "FILE_ID",    "USER_INFO", "INSTR_ID",
                                                   "SET_UP", "STR_SET_UP", "FILE_OK"};

// Every line written ends with CR LF; reading also takes a lone CR or LF.
constexpr const char* kLineEnd = "\r\n";
// What the reader takes from the file at a time; a line is at most kSetUpFileMaxLine bytes.
constexpr std::size_t kReadBufferSize = 64 * 1024;
// One byte more than the longest line, so that a carriage return in the last place of a line can
// still be paired with the line feed after it.
constexpr std::size_t kLineWindow = kSetUpFileMaxLine + 1;

// substr clamps, so a text shorter than the prefix simply fails to match.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Unlike IsBlank, a vertical tab or form feed does not end a field of a value line.
bool IsFieldSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// std::from_chars takes no leading '+', so one is dropped; "+-1", "++1" and a lone "+" keep it and
// then fail to parse.
std::string_view WithoutPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// Numbers are read and written in the C notation whatever the user's locale says: the files are
// exchanged between machines, and a decimal comma would make them unreadable elsewhere.
bool ParseRegister(std::string_view text, unsigned& reg) {
    text = WithoutPlus(Trim(text));
    if (text.empty())
        return false;
    std::uint32_t value = 0;
    // Base 10 into 32 bits: a minus sign, a value above 4294967295 or any trailing character, as
    // in "12a", makes the register unreadable.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    reg = value;
    return true;
}

// Only finite values within the limits are taken: a "nan" or "inf" in a hand-edited file would
// otherwise travel on to an instrument.
bool ParseValue(std::string_view text, float& value) {
    text = WithoutPlus(Trim(text));
    if (text.empty())
        return false;
    double number = 0.0;
    // The general format takes fixed and exponent forms alike, so "1500" and "1.5e3" give the same
    // value; the whole field must be consumed.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if (!std::isfinite(number) || number < -kSetUpFileValueLimit || number > kSetUpFileValueLimit)
        return false;
    value = static_cast<float>(number);
    return true;
}

// Removes up to fieldsToDrop tab-ended fields; once the tabs run out the rest stays, so
// "40\t1.5\tSpan" gives "Span" with 2 and still "Span" with 5.
std::string_view DropFields(std::string_view line, int fieldsToDrop) {
    for (int i = 0; i < fieldsToDrop; ++i) {
        const auto tab = line.find('\t');
        if (tab != std::string_view::npos)
            line.remove_prefix(tab + 1);
    }
    return line;
}

std::string FixedSix(double value) {
    // 400 bytes hold the widest fixed form of a double, about 309 integer digits with sign, point
    // and six decimals; 12.5 becomes "12.500000".
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, 6);
    if (ec != std::errc())
        return "0.000000";
    return std::string(buffer.data(), end);
}

} // namespace

int SetUpFileExtensionId(int typeIndex) {
    // Type indices 1 and 11 share one extension; any type not listed gets 0, and SetUpFileFilterId
    // follows the same grouping.
    switch (typeIndex) {
    case 1:
    case 11:
        return 10600;
    case 2:
        return 10602;
    case 3:
        return 10601;
    case 10:
        return 10603;
    default:
        return 0;
    }
}

int SetUpFileFilterId(int typeIndex) {
    switch (typeIndex) {
    case 1:
    case 11:
        return 10610;
    case 2:
        return 10612;
    case 3:
        return 10611;
    case 10:
        return 10613;
    default:
        return 0;
    }
}

std::string SetUpFileTimeStamp(std::time_t time) {
    std::tm local{};
    // The stamp is empty when localtime_r fails, and also when strftime finds the buffer too small
    // and returns 0.
    if (::localtime_r(&time, &local) == nullptr)
        return {};
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d  %H:%M:%S", &local);
    return std::string(buffer, n);
}

CSetUpFile::CSetUpFile(Prompter& prompter) : prompter_(prompter) {}

CSetUpFile::~CSetUpFile() {
    if (IsOpen())
        CloseFile(handle_);
}

void CSetUpFile::SetFileName(const std::string& path) {
    path_ = path;
    // Only marks a file as chosen; a handle already open stays open until the next open, create or
    // close.
    fileSelected_ = 1;
}

void CSetUpFile::ClearFileName() {
    path_.clear();
    fileSelected_ = 0;
}

void CSetUpFile::ShowDataError(OwnerHandle owner) {
    prompter_.ShowError(owner, LoadString(kFileDataErrorId) + ": " + path_);
}

void CSetUpFile::ShowNotValid(OwnerHandle owner) {
    prompter_.ShowError(owner, LoadString(kNotValidId) + "\n(" + path_ + ")");
}

SetUpFileResult CSetUpFile::CreateForWrite(OwnerHandle owner) {
    if (!IsFileSelected()) {
        prompter_.ShowError(owner, LoadString(kNoFileSelectedId));
        return SetUpFileResult::NoFileSelected;
    }
    // Close also drops the buffer and the section index of the file handled before.
    if (IsOpen())
        Close();
    // The file about to be replaced goes to its safety copy first. When that copy cannot be made
    // the file is left alone: emptying it would lose the only copy of a set-up.
    if (RegularFileExists(path_)) {
        std::string error;
        if (!CopyFileReplacing(path_, path_ + "." + LoadString(kSafetyCopyExtensionId), error)) {
            prompter_.ShowError(owner, error);
            return SetUpFileResult::OpenFailed;
        }
    }
    if (!CreateFileForWriting(path_, handle_, prompter_, owner))
        return SetUpFileResult::OpenFailed;
    // The new file is empty, so lines buffered and sections indexed from the old one must not be
    // used.
    DropBuffer();
    return SetUpFileResult::Ok;
}

SetUpFileResult CSetUpFile::OpenForRead(OwnerHandle owner, bool readOnly) {
    if (!IsFileSelected()) {
        prompter_.ShowError(owner, LoadString(kNoFileSelectedId));
        return SetUpFileResult::NoFileSelected;
    }
    if (IsOpen())
        Close();
    if (!OpenExistingFile(path_, readOnly, handle_, prompter_, owner))
        return SetUpFileResult::OpenFailed;
    DropBuffer();
    return SetUpFileResult::Ok;
}

bool CSetUpFile::Close() {
    DropBuffer();
    return CloseFile(handle_);
}

void CSetUpFile::DropBuffer() {
    // bufferStart_ is kept: NextLine takes the file position again whenever the buffer is empty.
    bufferLength_ = 0;
    cursor_ = 0;
    atEnd_ = false;
    index_ = {};
}

SetUpFileResult CSetUpFile::SeekTo(std::int64_t position, OwnerHandle owner) {
    // A position inside the buffer, its end included, only moves the cursor, with no call on the
    // file.
    if (bufferLength_ > 0 && position >= bufferStart_ &&
        position <= bufferStart_ + static_cast<std::int64_t>(bufferLength_)) {
        cursor_ = static_cast<std::size_t>(position - bufferStart_);
        return SetUpFileResult::Ok;
    }
    std::int64_t reached = 0;
    if (!SetFilePosition(handle_, position, SeekOrigin::Begin, reached, prompter_, owner))
        return SetUpFileResult::SeekFailed;
    // DropBuffer would also erase the section index, which stays valid because the file is
    // unchanged, so it is saved around the call.
    const SectionIndex index = index_;
    DropBuffer();
    index_ = index;
    bufferStart_ = reached;
    return SetUpFileResult::Ok;
}

SetUpFileResult CSetUpFile::NextLine(OwnerHandle owner, std::string_view& line) {
    // Refills when less than a full line window remains unread and the file may hold more; the
    // unread tail is kept, so a line never straddles two reads.
    if (bufferLength_ - cursor_ < kLineWindow && !atEnd_) {
        if (bufferLength_ == 0) {
            // The file position is where the buffer starts: after opening, seeking or writing.
            std::int64_t position = 0;
            if (!SetFilePosition(handle_, 0, SeekOrigin::Current, position, prompter_, owner))
                return SetUpFileResult::SeekFailed;
            bufferStart_ = position;
            cursor_ = 0;
        }
        if (buffer_.size() < kReadBufferSize)
            buffer_.resize(kReadBufferSize);
        // The unread tail moves to the front and bufferStart_ follows it, keeping bufferStart_ +
        // cursor_ the file offset of the next unread byte.
        std::memmove(buffer_.data(), buffer_.data() + cursor_, bufferLength_ - cursor_);
        bufferStart_ += static_cast<std::int64_t>(cursor_);
        bufferLength_ -= cursor_;
        cursor_ = 0;
        const std::size_t wanted = buffer_.size() - bufferLength_;
        std::size_t got = 0;
        if (!ReadFileBytes(handle_, buffer_.data() + bufferLength_, wanted, got, prompter_, owner))
            return SetUpFileResult::ReadFailed;
        bufferLength_ += got;
        // A short read marks the end of the file, and no further read is tried.
        atEnd_ = got < wanted;
    }
    const char* text = buffer_.data() + cursor_;
    const std::size_t got = std::min(bufferLength_ - cursor_, kLineWindow);
    if (got == 0)
        return SetUpFileResult::EndOfFile;

    // The line ends at the first CR or LF within its first kSetUpFileMaxLine bytes; the text
    // ends at a zero byte, so a zero before the line end leaves the line without one.
    const std::size_t searchLength = std::min(got, kSetUpFileMaxLine);
    std::size_t end = 0;
    while (end < searchLength && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
        ++end;
    // No line end within kSetUpFileMaxLine bytes, or a zero byte, is a data error and the whole
    // window is skipped; a last line without CR or LF fails the same way.
    if (end == searchLength || text[end] == '\0') {
        cursor_ += got;
        return SetUpFileResult::DataError;
    }
    // CR LF counts as one line end, and a lone CR or LF ends a line too: "A\r\nB\n" gives "A\r\n",
    // then "B\n".
    if (text[end] == '\r' && end + 1 < got && text[end + 1] == '\n')
        ++end;
    // The line keeps its line end and points into buffer_, which the next call may move, so
    // callers copy it or use it first.
    line = std::string_view(text, end + 1);
    cursor_ += end + 1;
    return SetUpFileResult::Ok;
}

// Reads the file once from its start, noting for each section the offset after its first header
// line, and whether the next '[' line is [End] (Ok) or another header or the end of the file
// (SectionNotClosed).
SetUpFileResult CSetUpFile::IndexSections(OwnerHandle owner) {
    SetUpFileResult result = SeekTo(0, owner);
    if (result != SetUpFileResult::Ok)
        return result;
    SectionIndex index;
    index.built = true;
    index.contentStart.fill(-1);
    const std::string end = SectionHeader(kSectionEnd);
    std::vector<std::size_t> awaitingClosure;
    for (;;) {
        // The offset of the line about to be read, kept as the stop position should that line
        // fail.
        const std::int64_t lineStart = bufferStart_ + static_cast<std::int64_t>(cursor_);
        std::string_view line;
        result = NextLine(owner, line);
        if (result == SetUpFileResult::EndOfFile) {
            for (const std::size_t s : awaitingClosure) {
                index.closureKnown[s] = true;
                index.closure[s] = SetUpFileResult::SectionNotClosed;
            }
            break;
        }
        if (result != SetUpFileResult::Ok) {
            // Sections after this line, and the checks of sections open here, are left to the
            // line by line reading, which meets and reports it.
            index.stopPosition = lineStart;
            break;
        }
        if (line.empty() || line.front() != '[')
            continue;
        for (const std::size_t s : awaitingClosure) {
            index.closureKnown[s] = true;
            index.closure[s] =
                StartsWith(line, end) ? SetUpFileResult::Ok : SetUpFileResult::SectionNotClosed;
        }
        awaitingClosure.clear();
        for (std::size_t s = 0; s < index.contentStart.size(); ++s) {
            // Only the first header of a section counts; a repeated one is skipped, yet as a '['
            // line it still marks the section before it as not closed.
            if (index.contentStart[s] < 0 &&
                StartsWith(line, SectionHeader(static_cast<SetUpFileSection>(s)))) {
                index.contentStart[s] = bufferStart_ + static_cast<std::int64_t>(cursor_);
                awaitingClosure.push_back(s);
            }
        }
    }
    index_ = index;
    return SetUpFileResult::Ok;
}

std::string CSetUpFile::SectionHeader(SetUpFileSection section) {
    const auto index = static_cast<std::size_t>(section);
    if (index >= kSectionNames.size())
        return "[]";
    return std::string("[") + kSectionNames[index] + "]";
}

SetUpFileResult CSetUpFile::WriteSectionHeader(SetUpFileSection section, OwnerHandle owner) {
    return WriteLine(SectionHeader(section), owner, true);
}

SetUpFileResult CSetUpFile::WriteLine(const std::string& text, OwnerHandle owner, bool addLineEnd) {
    if (bufferLength_ > 0) {
        // The file position lies where the buffer ends; the write goes where reading stopped.
        std::int64_t position = 0;
        if (!SetFilePosition(handle_, bufferStart_ + static_cast<std::int64_t>(cursor_),
                             SeekOrigin::Begin, position, prompter_, owner))
            return SetUpFileResult::SeekFailed;
    }
    // The file changes under the buffer and the index, so both are dropped; the next read takes
    // the file position this write leaves.
    DropBuffer();
    // The file holds the instruments' code page; the texts of the program are UTF-8.
    std::string bytes = ToCodePage(text).bytes;
    if (addLineEnd)
        bytes += kLineEnd;
    if (!WriteFileBytes(handle_, bytes, prompter_, owner))
        return SetUpFileResult::WriteFailed;
    return SetUpFileResult::Ok;
}

std::string CSetUpFile::FormatValueLine(int reg, float value, const std::string& label,
                                        const std::string& valueText, const std::string& unit) {
    // Reg 40, value 12.5, label "Span", value text "12.50" and unit "mA" give
    // "40\t12.500000\tSpan\t12.50 mA"; reading takes only the first two fields.
    return std::to_string(reg) + '\t' + FixedSix(static_cast<double>(value)) + '\t' + label + '\t' +
           valueText + ' ' + unit;
}

std::string CSetUpFile::FormatStringLine(int reg, const std::string& text,
                                         const std::string& label) {
    // ReadStringLine takes only the copy between the first two tabs, so the text must hold no tab
    // to read back whole.
    return std::to_string(reg) + '\t' + text + '\t' + label + '\t' + text;
}

SetUpFileResult CSetUpFile::ReadLine(OwnerHandle owner, int fieldsToDrop, std::string& line) {
    std::string_view read;
    const SetUpFileResult result = NextLine(owner, read);
    // Only a data error is shown here; other results, end of file among them, are left to the
    // caller.
    if (result == SetUpFileResult::DataError)
        ShowDataError(owner);
    if (result != SetUpFileResult::Ok)
        return result;
    line.assign(DropFields(read, fieldsToDrop));
    return SetUpFileResult::Ok;
}

// The first pass over the file notes where every section starts; a search afterwards only moves
// there. Only a section that lies beyond a line the pass could not take is searched for line by
// line from that line on, which reports it as a search from the start would.
SetUpFileResult CSetUpFile::FindSection(SetUpFileSection section, OwnerHandle owner) {
    const auto slot = static_cast<std::size_t>(section);
    if (slot >= index_.contentStart.size())
        return SetUpFileResult::SectionNotFound;
    // The index is built by the first search after an open, create or write.
    if (!index_.built) {
        const SetUpFileResult result = IndexSections(owner);
        if (result != SetUpFileResult::Ok)
            return result;
    }
    if (index_.contentStart[slot] >= 0)
        return SeekTo(index_.contentStart[slot], owner);
    // A pass that read to the end without meeting the header proves the section absent without
    // another read.
    if (index_.stopPosition < 0)
        return SetUpFileResult::SectionNotFound;
    SetUpFileResult result = SeekTo(index_.stopPosition, owner);
    if (result != SetUpFileResult::Ok)
        return result;
    const std::string header = SectionHeader(section);
    std::string line;
    for (;;) {
        result = ReadLine(owner, 0, line);
        if (result == SetUpFileResult::EndOfFile)
            return SetUpFileResult::SectionNotFound;
        if (result != SetUpFileResult::Ok)
            return result;
        if (StartsWith(line, header))
            return SetUpFileResult::Ok;
    }
}

SetUpFileResult CSetUpFile::CheckSection(SetUpFileSection section, OwnerHandle owner) {
    SetUpFileResult result = FindSection(section, owner);
    if (result != SetUpFileResult::Ok)
        return result;
    // The pass that found the section has seen where it ends.
    const auto slot = static_cast<std::size_t>(section);
    if (index_.built && index_.closureKnown[slot])
        return index_.closure[slot];
    // A section found beyond the index's stop position has no known closure, so it is read on to
    // its next '[' line.
    const std::string end = SectionHeader(kSectionEnd);
    for (;;) {
        std::string_view line;
        result = NextLine(owner, line);
        if (result == SetUpFileResult::DataError)
            ShowDataError(owner);
        if (result == SetUpFileResult::EndOfFile)
            return SetUpFileResult::SectionNotClosed;
        if (result != SetUpFileResult::Ok)
            return result;
        // Any line starting with '[' ends the scan: [End] closes the section, any other header
        // leaves it not closed.
        if (StartsWith(line, "["))
            return StartsWith(line, end) ? SetUpFileResult::Ok : SetUpFileResult::SectionNotClosed;
    }
}

SetUpFileResult CSetUpFile::Validate(bool show, OwnerHandle owner) {
    SetUpFileResult result = SetUpFileResult::Ok;
    // STR_SET_UP is not checked; the first section that fails stops the checks, and each check
    // seeks through the index, so this order need not be the file's.
    for (const SetUpFileSection section :
         {kSectionFileId, kSectionInstrId, kSectionUserInfo, kSectionSetUp, kSectionFileOk}) {
        result = CheckSection(section, owner);
        if (result != SetUpFileResult::Ok)
            break;
    }
    // Any failure, a read or seek error included, becomes NotValid.
    if (result == SetUpFileResult::Ok)
        return SetUpFileResult::Ok;
    if (show)
        ShowNotValid(owner);
    return SetUpFileResult::NotValid;
}

SetUpFileResult CSetUpFile::ReadSection(SetUpFileSection section, OwnerHandle owner,
                                        int fieldsToDrop, std::string& text) {
    // The lines are joined with their line ends; text is cleared only once the section is found,
    // so after a failed search it keeps what it held.
    return ReadSectionLines(
        section, owner, fieldsToDrop, [&text](std::string_view line) { text += line; },
        [&text] { text.clear(); });
}

SetUpFileResult CSetUpFile::ReadSectionLines(SetUpFileSection section, OwnerHandle owner,
                                             int fieldsToDrop,
                                             const std::function<void(std::string_view)>& line,
                                             const std::function<void()>& found) {
    SetUpFileResult result = FindSection(section, owner);
    if (result != SetUpFileResult::Ok)
        return result;
    if (found)
        found();
    const std::string end = SectionHeader(kSectionEnd);
    for (;;) {
        std::string_view read;
        result = NextLine(owner, read);
        if (result == SetUpFileResult::DataError)
            ShowDataError(owner);
        // End of file before [End] returns EndOfFile without a message.
        if (result != SetUpFileResult::Ok)
            return result;
        // The fields are dropped before the line is looked at: a label that begins with "["
        // ends the section as a header line would.
        const std::string_view kept = DropFields(read, fieldsToDrop);
        if (StartsWith(kept, "[")) {
            if (StartsWith(kept, end))
                return SetUpFileResult::Ok;
            ShowDataError(owner);
            return SetUpFileResult::DataError;
        }
        // Each line reaches the callback with its line end and points into the read buffer, valid
        // only during the call.
        line(kept);
    }
}

SetUpFileResult CSetUpFile::ReadValueLine(OwnerHandle owner, unsigned& reg, float& value) {
    std::string line;
    const SetUpFileResult result = ReadLine(owner, 0, line);
    if (result != SetUpFileResult::Ok)
        return result;
    if (StartsWith(line, SectionHeader(kSectionEnd)))
        return SetUpFileResult::EndOfSection;

    const std::string_view text(line);
    // The register runs to the first blank, tab, CR or LF; blanks after it are skipped and the
    // value runs to the next separator, so "40\t12.500000\tSpan\r\n" gives 40 and 12.5, and all
    // after the value is ignored.
    const auto cut = std::find_if(text.begin(), text.end(), IsFieldSeparator);
    if (cut != text.end()) {
        const std::string_view regText(text.begin(), cut);
        std::string_view rest(cut, text.end());
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        const auto valueEnd = std::find_if(rest.begin(), rest.end(), IsFieldSeparator);
        unsigned parsedReg = 0;
        float parsedValue = 0.0F;
        // The kept line end always follows a value, so a separator is found; "40\r\n" leaves no
        // value and is a data error.
        if (valueEnd != rest.end() && ParseRegister(regText, parsedReg) &&
            ParseValue(std::string_view(rest.begin(), valueEnd), parsedValue)) {
            reg = parsedReg;
            value = parsedValue;
            return SetUpFileResult::Ok;
        }
    }
    ShowDataError(owner);
    return SetUpFileResult::DataError;
}

SetUpFileResult CSetUpFile::ReadStringLine(OwnerHandle owner, unsigned& reg, std::string& text) {
    std::string line;
    const SetUpFileResult result = ReadLine(owner, 0, line);
    if (result != SetUpFileResult::Ok)
        return result;
    if (StartsWith(line, SectionHeader(kSectionEnd)))
        return SetUpFileResult::EndOfSection;

    const auto first = line.find('\t');
    // A string line needs at least two tabs: the register before the first, the text between the
    // first and the second; label and copy after them are not read.
    const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
    unsigned parsedReg = 0;
    if (second == std::string::npos ||
        !ParseRegister(std::string_view(line).substr(0, first), parsedReg)) {
        ShowDataError(owner);
        return SetUpFileResult::DataError;
    }
    reg = parsedReg;
    // The code-page bytes of the file become the program's UTF-8 here, the reverse of WriteLine.
    text = FromCodePage(std::string_view(line).substr(first + 1, second - first - 1));
    return SetUpFileResult::Ok;
}

} // namespace pondix
