#include "files/setup_file_listing.h"

#include "files/file_text_decoding.h"
#include "platform/prompter.h"
#include "resources/string_table.h"

#include <filesystem>

namespace pondix {
namespace {

constexpr int kInstrumentInformationId = 3000;
constexpr int kOptionalInformationId = 3001;
constexpr int kSetUpDataId = 3002;
constexpr int kFileDataErrorId = 10624;
constexpr int kFieldsBeforeLabel = 2;

bool EndsWithLineEnd(std::u32string_view text) {
    return !text.empty() && (text.back() == U'\n' || text.back() == U'\r');
}

} // namespace

SetUpFileResult ReadSetUpFileListing(CSetUpFile& file, OwnerHandle owner,
                                     SetUpFileListing& listing) {
    listing = {};
    SetUpFileListing read;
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
    if (result != SetUpFileResult::Ok)
        return fail(result);
    result = file.Validate(true, owner);
    if (result == SetUpFileResult::Ok)
        result = file.ReadSection(kSectionUserInfo, owner, 0, read.userText);
    if (result == SetUpFileResult::Ok)
        result =
            file.ReadSection(kSectionInstrId, owner, kFieldsBeforeLabel, read.identificationText);
    if (result == SetUpFileResult::Ok)
        result = file.ReadSection(kSectionSetUp, owner, kFieldsBeforeLabel, read.setUpText);
    if (result == SetUpFileResult::Ok) {
        std::string textParameters;
        result = file.ReadSection(kSectionStrSetUp, owner, kFieldsBeforeLabel, textParameters);
        if (result == SetUpFileResult::Ok)
            read.setUpText += "\r\n" + textParameters;
        else if (result == SetUpFileResult::SectionNotFound)
            result = SetUpFileResult::Ok;
    }
    if (result != SetUpFileResult::Ok)
        return fail(result);
    file.Close();
    read.fileName = std::filesystem::path(file.GetFileName()).filename().string();
    listing = std::move(read);
    return SetUpFileResult::Ok;
}

std::string ListingText(const SetUpFileListing& listing) {
    return LoadString(kInstrumentInformationId) + "\r\n" + listing.identificationText + "\r\n" +
           LoadString(kSetUpDataId) + "\r\n" + listing.setUpText;
}

std::u32string PrintForm(std::u32string_view text) {
    std::u32string out;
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
        if (end == std::u32string_view::npos)
            break;
        out += text.substr(end, lineEnd);
        text.remove_prefix(end + lineEnd);
    }
    return out;
}

std::u32string PrintedListing(const SetUpFileListing& listing) {
    std::u32string out;
    auto part = [&out](int headingId, const std::u32string& body) {
        const std::u32string heading = DecodeFileText(LoadString(headingId));
        if (!out.empty()) {
            if (!EndsWithLineEnd(out))
                out += U'\n';
            out += U"\n\n";
        }
        out += heading + U'\n' + std::u32string(heading.size(), U'-') + U'\n' + body;
    };
    part(kInstrumentInformationId, PrintForm(DecodeFileText(listing.identificationText)));
    part(kOptionalInformationId, DecodeFileText(listing.userText));
    part(kSetUpDataId, PrintForm(DecodeFileText(listing.setUpText)));
    return out;
}

SetUpFileResult ListSetUpFile(const std::string& path, Prompter& prompter, std::string& text) {
    text.clear();
    CSetUpFile file(prompter);
    file.SetFileName(path);
    SetUpFileListing listing;
    const SetUpFileResult result = ReadSetUpFileListing(file, kNoOwner, listing);
    if (result != SetUpFileResult::Ok)
        return result;
    const std::string printed = EncodeUtf8(PrintedListing(listing));
    text.reserve(printed.size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
        if (printed[i] == '\r') {
            text += '\n';
            if (i + 1 < printed.size() && printed[i + 1] == '\n')
                ++i;
        } else {
            text += printed[i];
        }
    }
    return SetUpFileResult::Ok;
}

} // namespace pondix
