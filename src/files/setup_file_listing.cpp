/*
 * Reads a set-up file's sections into a listing record and formats them as plain text, as a print
 * form, or as a stream written to a console. ReadOpenFile wraps every read: it opens the file,
 * runs a callback, closes the file, and clears the name on failure. ReadListingParts reads the
 * sections in file order and hands each line to a callback. ListSetUpFile validates first, then
 * writes headings and sections in print order through ConsoleListing. In print form, a line with a
 * tab becomes its label, padded with spaces to kPrintLabelWidth, followed by the rest.
 */
#include "files/setup_file_listing.h"

#include "files/file_text_decoding.h"
#include "platform/prompter.h"
#include "resources/string_table.h"

#include <algorithm>
#include <filesystem>

namespace pondix {
namespace {

// Ids in the string table: the three listing headings and the file data error.
constexpr int kInstrumentInformationId = 3000;
constexpr int kOptionalInformationId = 3001;
constexpr int kSetUpDataId = 3002;
constexpr int kFileDataErrorId = 10624;
// Given to ReadSectionLines for the identification and set-up sections; the user information
// passes 0.
constexpr int kFieldsBeforeLabel = 2;

// Only the last character is checked, so text ending in either CR or LF counts as ended.
bool EndsWithLineEnd(std::u32string_view text) {
    return !text.empty() && (text.back() == U'\n' || text.back() == U'\r');
}

// The sections of a listing in the order the file holds them, each line handed to its part.
struct ListingParts {
    std::function<void(std::string_view)> user;
    std::function<void(std::string_view)> identification;
    std::function<void(std::string_view)> setUp;
    // Lets the reader add a separator before the STR_SET_UP lines.
    std::function<void()> textParametersFound; // before the text parameters, when there are any
};

// Each step runs only when the one before it returned Ok. A missing STR_SET_UP section is no
// fault, because a file without text parameters has none.
SetUpFileResult ReadListingParts(CSetUpFile& file, OwnerHandle owner, const ListingParts& parts) {
    SetUpFileResult result = file.Validate(true, owner);
    if (result == SetUpFileResult::Ok)
        result = file.ReadSectionLines(kSectionUserInfo, owner, 0, parts.user);
    if (result == SetUpFileResult::Ok)
        result =
            file.ReadSectionLines(kSectionInstrId, owner, kFieldsBeforeLabel, parts.identification);
    if (result == SetUpFileResult::Ok)
        result = file.ReadSectionLines(kSectionSetUp, owner, kFieldsBeforeLabel, parts.setUp);
    if (result == SetUpFileResult::Ok) {
        result = file.ReadSectionLines(kSectionStrSetUp, owner, kFieldsBeforeLabel, parts.setUp,
                                       parts.textParametersFound);
        if (result == SetUpFileResult::SectionNotFound)
            result = SetUpFileResult::Ok;
    }
    return result;
}

// The printed listing for a console, written as it is made: the parts as PrintedListing joins
// them, every line end turned into one LF.
class ConsoleListing {
public:
    // write_ is a reference, so the function given must outlive the listing.
    explicit ConsoleListing(const std::function<void(std::string_view)>& write) : write_(write) {}

    // After earlier output, one LF is added if the output does not already end a line, then two
    // more. Either way the previous part is followed by two blank lines. The heading is underlined
    // with one dash for each code point.
    void Heading(int headingId) {
        if (!empty_) {
            if (last_ != '\n' && last_ != '\r')
                Put(U"\n");
            Put(U"\n\n");
        }
        const std::u32string heading = DecodeUtf8(LoadString(headingId));
        Put(heading + U'\n' + std::u32string(heading.size(), U'-') + U'\n');
    }
    void Line(std::string_view line, bool printForm) {
        // A non-ASCII line goes through the file's text decoding and is encoded again as UTF-8.
        const bool ascii = std::all_of(line.begin(), line.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            const std::u32string decoded = DecodeFileText(line);
            Put(printForm ? PrintForm(decoded) : decoded);
            return;
        }
        // Plain ASCII, the usual case, decodes to itself: its print form is made in bytes.
        const std::size_t tab = printForm ? line.find('\t') : std::string_view::npos;
        if (tab == std::string_view::npos) {
            PutBytes(line);
            return;
        }
        formed_.assign(line.substr(0, tab));
        // Only the first tab is replaced. With a label of 5 bytes, kPrintLabelWidth minus 5 spaces
        // follow it; a label at or beyond the width gets no padding, and only the tab is dropped.
        if (tab < static_cast<std::size_t>(kPrintLabelWidth))
            formed_.append(static_cast<std::size_t>(kPrintLabelWidth) - tab, ' ');
        formed_.append(line.substr(tab + 1));
        PutBytes(formed_);
    }

private:
    void Put(std::u32string_view text) { PutBytes(EncodeUtf8(text)); }

    // UTF-8 bytes with each line end made one LF.
    void PutBytes(std::string_view bytes) {
        if (bytes.empty())
            return;
        empty_ = false;
        // last_ keeps the raw last byte, before any CR is turned into LF, for Heading's check.
        last_ = bytes.back();
        piece_.clear();
        for (const char c : bytes) {
            // afterCr_ lives across calls, so a CR ending one piece and an LF opening the next
            // still give one LF.
            if (c == '\n' && afterCr_) {
                afterCr_ = false;
                continue;
            }
            afterCr_ = c == '\r';
            // CR LF becomes one LF, and a lone CR becomes LF.
            piece_ += afterCr_ ? '\n' : c;
        }
        write_(piece_);
    }

    const std::function<void(std::string_view)>& write_;
    std::string piece_;
    std::string formed_;
    bool empty_ = true;
    bool afterCr_ = false;
    char last_ = 0;
};

// Opens the file and runs read over it, closing it again on every path; on a failure the file's
// name is cleared.
SetUpFileResult ReadOpenFile(CSetUpFile& file, OwnerHandle owner,
                             const std::function<SetUpFileResult()>& read) {
    // On a failed read the file is closed if it is open and its name is cleared, so a later use
    // does not reopen it.
    auto fail = [&](SetUpFileResult result) {
        // A section that runs into the end of the file has no message of its own on the way.
        if (result == SetUpFileResult::EndOfFile)
            file.GetPrompter().ShowError(owner,
                                         LoadString(kFileDataErrorId) + ": " + file.GetFileName());
        if (file.IsOpen())
            file.Close();
        file.ClearFileName();
        return result;
    };

    SetUpFileResult result = file.OpenForRead(owner, true);
    if (result == SetUpFileResult::Ok)
        result = read();
    if (result != SetUpFileResult::Ok)
        return fail(result);
    file.Close();
    return SetUpFileResult::Ok;
}

} // namespace

SetUpFileResult ReadSetUpFileListing(CSetUpFile& file, OwnerHandle owner,
                                     SetUpFileListing& listing) {
    // The listing is emptied first and filled only on success; a failure leaves it empty.
    listing = {};
    SetUpFileListing read;
    // Each callback appends a line as it is, with its own line end.
    const auto append = [](std::string& text) {
        return [&text](std::string_view line) { text += line; };
    };
    ListingParts parts{append(read.userText), append(read.identificationText),
                       append(read.setUpText), [&read] { read.setUpText += "\r\n"; }};
    const SetUpFileResult result =
        ReadOpenFile(file, owner, [&] { return ReadListingParts(file, owner, parts); });
    if (result != SetUpFileResult::Ok)
        return result;
    read.fileName = std::filesystem::path(file.GetFileName()).filename().string();
    listing = std::move(read);
    return SetUpFileResult::Ok;
}

// The user information is not part of this text; the two parts are joined with CR LF.
std::string ListingText(const SetUpFileListing& listing) {
    return LoadString(kInstrumentInformationId) + "\r\n" + listing.identificationText + "\r\n" +
           LoadString(kSetUpDataId) + "\r\n" + listing.setUpText;
}

std::u32string PrintForm(std::u32string_view text) {
    std::u32string out;
    // Padding may make the text longer, so half the size again is reserved up front.
    out.reserve(text.size() + text.size() / 2);
    while (!text.empty()) {
        std::size_t end = text.find_first_of(U"\r\n");
        std::u32string_view line = text.substr(0, end);
        std::size_t lineEnd = 0;
        if (end != std::u32string_view::npos)
            lineEnd =
                (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') ? 2 : 1;
        const std::size_t tab = line.find(U'\t');
        if (tab == std::u32string_view::npos) {
            out += line;
        } else {
            const std::u32string_view label = line.substr(0, tab);
            out += label;
            if (label.size() < static_cast<std::size_t>(kPrintLabelWidth))
                out.append(static_cast<std::size_t>(kPrintLabelWidth) - label.size(), U' ');
            out += line.substr(tab + 1);
        }
        // A last line without an end closes the loop after it has been added.
        if (end == std::u32string_view::npos)
            break;
        // Line ends are copied unchanged; only the text before them is reformatted.
        out += text.substr(end, lineEnd);
        text.remove_prefix(end + lineEnd);
    }
    return out;
}

std::u32string PrintedListing(const SetUpFileListing& listing) {
    std::u32string out;
    auto part = [&out](int headingId, const std::u32string& body) {
        const std::u32string heading = DecodeUtf8(LoadString(headingId));
        if (!out.empty()) {
            if (!EndsWithLineEnd(out))
                out += U'\n';
            out += U"\n\n";
        }
        out += heading + U'\n' + std::u32string(heading.size(), U'-') + U'\n' + body;
    };
    part(kInstrumentInformationId, PrintForm(DecodeFileText(listing.identificationText)));
    // The user information is not put through PrintForm, so its tabs stay as they are.
    part(kOptionalInformationId, DecodeFileText(listing.userText));
    part(kSetUpDataId, PrintForm(DecodeFileText(listing.setUpText)));
    return out;
}

SetUpFileResult ListSetUpFile(const std::string& path, Prompter& prompter, std::string& text) {
    text.clear();
    // The pieces are appended to text, which is cleared first.
    return ListSetUpFile(path, prompter, [&text](std::string_view piece) { text += piece; });
}

SetUpFileResult ListSetUpFile(const std::string& path, Prompter& prompter,
                              const std::function<void(std::string_view)>& write) {
    CSetUpFile file(prompter);
    file.SetFileName(path);
    // The file is checked before anything is written, so that a refused file writes nothing:
    // once it is valid its checked sections read without fault, and only the text parameters,
    // which the check leaves alone, are read through first.
    const auto ignore = [](std::string_view) {};
    ConsoleListing console(write);
    bool textParameters = false;
    return ReadOpenFile(file, kNoOwner, [&] {
        SetUpFileResult result = file.Validate(true, kNoOwner);
        if (result == SetUpFileResult::Ok) {
            // This pass only records whether the file has text parameters; their lines are
            // dropped.
            result = file.ReadSectionLines(kSectionStrSetUp, kNoOwner, kFieldsBeforeLabel, ignore,
                                           [&textParameters] { textParameters = true; });
            if (result == SetUpFileResult::SectionNotFound)
                result = SetUpFileResult::Ok;
        }
        if (result != SetUpFileResult::Ok)
            return result;
        // Identification, set-up and text parameter lines are printed in print form; the user
        // information lines are printed as they are.
        const auto printed = [&console](std::string_view line) { console.Line(line, true); };
        console.Heading(kInstrumentInformationId);
        result = file.ReadSectionLines(kSectionInstrId, kNoOwner, kFieldsBeforeLabel, printed);
        if (result == SetUpFileResult::Ok) {
            console.Heading(kOptionalInformationId);
            result = file.ReadSectionLines(
                kSectionUserInfo, kNoOwner, 0,
                [&console](std::string_view line) { console.Line(line, false); });
        }
        if (result == SetUpFileResult::Ok) {
            console.Heading(kSetUpDataId);
            result = file.ReadSectionLines(kSectionSetUp, kNoOwner, kFieldsBeforeLabel, printed);
        }
        // The text parameters are read a second time, now printed, only if the first pass found
        // them; the callback prints an empty line before them, as the stored listing has.
        if (result == SetUpFileResult::Ok && textParameters) {
            result = file.ReadSectionLines(kSectionStrSetUp, kNoOwner, kFieldsBeforeLabel, printed,
                                           [&console] { console.Line("\r\n", true); });
        }
        return result;
    });
}

// Every line end becomes one LF: "a\r\nb\rc" becomes "a\nb\nc".
std::u32string WithLineFeeds(std::u32string_view text) {
    std::u32string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') {
            lines += U'\n';
            if (i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

} // namespace pondix
