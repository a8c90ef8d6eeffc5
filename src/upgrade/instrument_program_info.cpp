/*
 * Reads an instrument's type, memory size and the info blocks of its application and boot loader
 * into InstrumentProgramInfo, and turns them into display text. IsCompatible,
 * InstrumentFlashLayout and ProgramImageRefusal then weigh a SoftwareFile against that info before
 * an upgrade. Refusals come back as texts with addresses in hexadecimal.
 */
#include "upgrade/instrument_program_info.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "upgrade/software_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace pondix {
namespace {

std::string HexAddress(std::uint64_t address) {
    char text[24];
    // At least five uppercase hex digits: 0x1F000 gives "0x1F000", and 0x400 gives "0x00400".
    std::snprintf(text, sizeof text, "0x%05llX", static_cast<unsigned long long>(address));
    return text;
}

} // namespace

// Returns 1 on success and 0 on failure. Both outputs are cleared first. On failure, text holds
// the error text and info keeps whatever was read before the step that failed. The reads run in
// order: type, memory size, application block, boot loader block.
int ReadInstrumentInfo(CSerialComm& comm, int address, const std::string& prefix, OwnerHandle owner,
                       InstrumentProgramInfo& info, std::string& text) {
    text.clear();
    info.Clear();
    Prompter& prompter = comm.GetPrompter();
    const auto communicationFailure = [&] {
        prompter.ShowError(owner, prefix + LoadString(str::kCommunicationError));
        text = LoadString(str::kCommunicationErrorText);
        return 0;
    };
    const auto wrongData = [&] {
        text = LoadString(str::kWrongData);
        prompter.ShowError(owner, prefix + text);
        return 0;
    };
    // Each read reports its own failure before the summary.
    const auto read = [&](int reg, int count, std::uint16_t* values) {
        const ModbusResult result =
            comm.ReadRegisters(address, reg, count, Exchange::Interactive(owner), values);
        if (result != kModbusOk)
            ReportModbusFailure(comm, result, true, owner);
        return result == kModbusOk;
    };

    const TypeIndexResult type = ReadTypeIndex(comm, address, reg::kType, owner);
    if (!type.ok)
        return communicationFailure();
    // A type that reads correctly but is unknown counts as wrong data, not as a communication
    // failure.
    if (type.typeIndex == kTypeUnknown)
        return wrongData();

    std::uint16_t memoryKb = 0;
    std::uint16_t block[kProgramInfoRegisters] = {};
    if (!read(reg::kMemorySize, 1, &memoryKb))
        return communicationFailure();
    info.memoryKb = memoryKb;
    if (!read(reg::kProgramInfo, kProgramInfoRegisters, block))
        return communicationFailure();
    // The application block's parse result is not checked, so an instrument without an application
    // still succeeds; its valid flag decides the text. The same buffer is reused for the boot
    // loader block.
    info.application.ParseRegisters(block, kProgramInfoRegisters, true);
    if (!read(reg::kBootLoaderInfo, kProgramInfoRegisters, block))
        return communicationFailure();
    // The boot loader block must parse, because the type name and type index come from it.
    if (!info.bootLoader.ParseRegisters(block, kProgramInfoRegisters, false))
        return wrongData();

    text = InstrumentInfoText(info);
    return 1;
}

std::string InstrumentInfoText(const InstrumentProgramInfo& info) {
    // The type name comes from the boot loader block, and lines end in "\r\n".
    std::string text = LoadString(str::kInstrumentType) + " " + info.bootLoader.typeName + " (" +
                       std::to_string(info.memoryKb) + "Kb)\r\n" +
                       LoadString(str::kApplicationProgram) + " ";
    if (info.application.valid)
        text += ProgramDescription(info.application, true) + "\r\n";
    else
        text += LoadString(str::kNoInformation) + "\r\n";
    return text + LoadString(str::kBootLoaderProgram) + " " +
           ProgramDescription(info.bootLoader, false);
}

bool IsCompatible(const SoftwareFile& file, const InstrumentProgramInfo& info) {
    // The size must be strictly below the memory size, and the type index must match the boot
    // loader's.
    if (!file.Valid() || file.typeIndex != info.bootLoader.typeIndex ||
        file.sizeKb >= info.memoryKb)
        return false;
    // A program image must also end inside the instrument's memory.
    const std::uint64_t memoryBytes = static_cast<std::uint64_t>(info.memoryKb) * 1024;
    // With 256 Kb, memory is 262144 bytes: a last address of 0x3FFFF passes and 0x40000 fails.
    return file.kind != SoftwareFileKind::ProgramImage || file.lastAddress < memoryBytes;
}

const FlashImageLayout* InstrumentFlashLayout(int memoryKb) {
    const FlashImageLayout* found = nullptr;
    for (const FlashImageLayout& layout : FlashImageLayouts()) {
        // The last layout in list order that is smaller than the memory is kept. The result is
        // nullptr when memoryKb is not positive or when no layout fits.
        if (memoryKb > 0 && layout.size < static_cast<std::uint64_t>(memoryKb) * 1024)
            found = &layout;
    }
    return found;
}

std::string ProgramImageRefusal(const SoftwareFile& file, const InstrumentProgramInfo& info) {
    if (file.kind != SoftwareFileKind::ProgramImage)
        return {};
    // A negative memory size counts as zero.
    const std::uint64_t memoryBytes = static_cast<std::uint64_t>(std::max(info.memoryKb, 0)) * 1024;
    // The checks run in order, and the first failure's text is returned; an empty text means the
    // image may be written.
    if (file.startAddress < program_image::kFirstBlockEraseAddress)
        return LoadStringWith(
            str::kImageBelowBlocks,
            {HexAddress(file.startAddress), HexAddress(program_image::kFirstBlockEraseAddress)});
    if (file.eraseBlockSize > memoryBytes)
        return LoadStringWith(str::kEraseBlockTooLarge,
                              {HexAddress(file.eraseBlockSize), HexAddress(memoryBytes)});
    const FlashImageLayout* layout = InstrumentFlashLayout(info.memoryKb);
    if (layout == nullptr)
        return LoadStringWith(str::kBootRegionUnknown, {std::to_string(info.memoryKb)});
    // Whole erase blocks are erased from the start address on, as many as the image needs.
    const std::uint64_t blocks =
        (static_cast<std::uint64_t>(file.fileSize) + file.eraseBlockSize - 1) / file.eraseBlockSize;
    const std::uint64_t first = file.startAddress;
    const std::uint64_t last = first + blocks * file.eraseBlockSize - 1;
    // The ranges [first, last] and [bootStart, bootEnd] overlap when each one starts no later than
    // the other ends.
    if (first <= layout->bootEnd && last >= layout->bootStart)
        return LoadStringWith(str::kImageOverBootLoader,
                              {HexAddress(first), HexAddress(last), HexAddress(layout->bootStart),
                               HexAddress(layout->bootEnd)});
    return {};
}

} // namespace pondix
