#include "sim/app/sim_setup_loader.h"

#include "files/restore.h"
#include "files/setup_file.h"
#include "files/setup_file_families.h"
#include "instrument/code_page_codec.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "platform/prompter.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <utility>
#include <vector>

namespace pondix::sim {

namespace {

// Keeps the readers' messages to hand them on as one text; a question is never asked.
class MessageKeeper : public Prompter {
public:
    PromptAnswer Ask(const Prompt& prompt) override {
        text_ += (text_.empty() ? "" : "\n") + prompt.text;
        return PromptAnswer::Cancel;
    }
    std::unique_ptr<WaitCursorScope> WaitCursor() override { return nullptr; }
    bool ChooseFile(OwnerHandle, const FileChoice&, std::string&) override { return false; }
    std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle, const std::string&) override {
        return nullptr;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The identification lines of the file, as they stand.
bool ReadIdentificationLines(CSetUpFile& file, std::vector<std::pair<int, float>>& fields) {
    if (file.OpenForRead(kNoOwner, true) != SetUpFileResult::Ok)
        return false;
    bool ok = file.FindSection(kSectionInstrId, kNoOwner) == SetUpFileResult::Ok;
    for (;;) {
        unsigned reg = 0;
        float value = 0.0F;
        const SetUpFileResult result =
            ok ? file.ReadValueLine(kNoOwner, reg, value) : SetUpFileResult::NotValid;
        if (result == SetUpFileResult::EndOfSection)
            break;
        if (result != SetUpFileResult::Ok) {
            ok = false;
            break;
        }
        fields.emplace_back(static_cast<int>(reg), value);
    }
    file.Close();
    return ok;
}

// A text parameter in its six registers: the code page's bytes, two a register, the first in the
// high byte, filled up with zero bytes as the instruments hold it.
std::vector<std::uint16_t> TextRegisters(const std::string& text) {
    const std::string bytes = ToCodePage(text).bytes;
    std::vector<std::uint16_t> registers(static_cast<std::size_t>(kSetupStringRegisters), 0);
    for (std::size_t i = 0; i < bytes.size() && i < 2 * registers.size(); ++i) {
        const auto byte = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]));
        registers[i / 2] =
            static_cast<std::uint16_t>(registers[i / 2] | (i % 2 == 0 ? byte << 8 : byte));
    }
    return registers;
}

} // namespace

std::string LoadSetUpFile(StandardInstrument& instrument, const std::string& path) {
    MessageKeeper messages;
    const std::string failure = LoadString(str::kRestoreFailed);
    auto refuse = [&](int messageId) {
        return messages.Text().empty() ? failure + "\n" + LoadString(messageId) : messages.Text();
    };

    const int typeIndex = TypeIndex(instrument.Profile().typeCode);
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    if (family == nullptr || family->makeModel == nullptr)
        return LoadString(str::kUnsupportedInstrument);

    CSetUpFile file(messages);
    file.SetFileName(path);
    CInstrumentInfo fileInfo;
    if (file.OpenForRead(kNoOwner, true) != SetUpFileResult::Ok)
        return refuse(str::kNotValidSetUpFile);
    const bool valid = file.Validate(true, kNoOwner) == SetUpFileResult::Ok &&
                       fileInfo.ReadFromSetUpFile(file, true, kNoOwner) == 0;
    file.Close();
    if (!valid)
        return refuse(str::kNotValidSetUpFile);
    if (fileInfo.typeIndex != typeIndex)
        return failure + "\n" + LoadString(family->wrongFileId);

    // The file's text lines are checked against its own string group, which the instrument
    // takes from it.
    RestoreFileData data;
    std::vector<std::pair<int, float>> identification;
    if (!ReadRestoreFile(file, fileInfo, kNoOwner, data, failure) ||
        !ReadIdentificationLines(file, identification))
        return refuse(str::kNotValidSetUpFile);

    // The groups as the file has them, then every parameter; one the instrument's set-up does
    // not hold means the file is of another generation.
    instrument.LoadIdentification(identification);
    for (const RestoreValue& value : data.values) {
        if (!instrument.IsSetupRegister(static_cast<int>(value.reg)))
            return failure + "\n" + LoadString(family->wrongFileId);
    }
    for (const RestoreValue& value : data.values)
        instrument.SetFloat(static_cast<int>(value.reg), value.value);
    for (const RestoreText& text : data.texts) {
        const std::vector<std::uint16_t> registers = TextRegisters(text.text);
        for (std::size_t i = 0; i < registers.size(); ++i)
            instrument.SetRegister(static_cast<int>(text.reg + i), registers[i]);
    }
    return {};
}

} // namespace pondix::sim
