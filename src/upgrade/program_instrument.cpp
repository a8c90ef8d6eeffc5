/*
 * Drives the upgrade as a state machine: each Step does one phase's unit of work, at most one
 * erase or one piece write, and returns the delay it wants before the next. After initiation, a
 * program image goes through EraseImageBlocks and then ProgramImage. A flash image goes through
 * the application sectors and pieces, then the boot sector and its pieces, each stage only when
 * the file has that part. Every path ends in Restart. Any failed write or erase calls
 * Finish(false), which moves the phase to Finished so Step returns Fail.
 */
#include "upgrade/program_instrument.h"

#include "comm/serial_comm.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "upgrade/boot_loader_commands.h"
#include "upgrade/software_file.h"

#include <algorithm>

namespace pondix {
namespace {

constexpr int kInitiationRetries = 10;
constexpr int kPieceRetries = 2;
constexpr int kRestartRetries = 2;
constexpr int kBootLoaderStartMs = 3000;
constexpr int kBeforeBlockEraseMs = 1000;
// The erase code that clears the sector of the reset vector; the other sectors go by number.
constexpr std::uint16_t kFirstSectorEraseCode = 99;
constexpr std::uint16_t kLastSector = 7;
// The first 4 bytes of a flash image are the boot loader's to write: the piece at address 0 is
// sent from address 4.
constexpr std::uint32_t kResetVectorBytes = 4;
// The progress bar moves every so many pieces of the application and of the boot loader.
constexpr int kApplicationShowEvery = 10;
constexpr int kBootLoaderShowEvery = 4;

} // namespace

CProgramInstrument::CProgramInstrument(CSerialComm& comm, int address, const SoftwareFile& file,
                                       const BootLoaderKeys& keys)
    : comm_(comm), address_(address), file_(file), keys_(keys), blocks_(file.blocks),
      upper_(file.blocks + file.blocks / 10), pos_((file.blocks / 10) / 5), shown_(pos_) {
    status_ = LoadString(str::kInitiating);
    // Erase order is code 99 first, then sectors 1 to 7 without the boot sector: with boot sector
    // 4 the codes are 99, 1, 2, 3, 5, 6, 7.
    sectorCodes_.push_back(kFirstSectorEraseCode);
    for (std::uint16_t sector = 1; sector <= kLastSector; ++sector) {
        if (sector != file.bootSector)
            sectorCodes_.push_back(sector);
    }
}

std::string CProgramInstrument::Caption() const {
    return LoadString(str::kUpgradeCaption);
}

StepResult CProgramInstrument::Step() {
    // Cleared on each step, so only a step that sets it asks for a wait.
    delayMs_ = 0;
    switch (phase_) {
    case Phase::Initiate:
        if (!WriteBootRegisters(comm_, address_, reg::kBootInitiation, keys_.initiation,
                                kInitiationRetries, true, owner_)) {
            Finish(false);
            break;
        }
        // The boot loader gets three seconds to start before the first erase command.
        delayMs_ = kBootLoaderStartMs;
        phase_ = PhaseAfterInitiation();
        break;
    case Phase::EraseImageBlocks:
        StepEraseImageBlocks();
        break;
    case Phase::ProgramImage:
        StepProgramImage();
        break;
    case Phase::EraseApplicationSectors:
        StepEraseApplicationSectors();
        break;
    case Phase::ProgramApplication:
        StepProgramApplication();
        break;
    case Phase::EraseBootSector:
        StepEraseBootSector();
        break;
    case Phase::ProgramBootLoader:
        StepProgramBootLoader();
        break;
    case Phase::Restart:
        StepRestart();
        break;
    case Phase::Finished:
        break;
    }
    if (!Done())
        return StepResult::Next(delayMs_);
    return succeeded_ ? StepResult::Finished() : StepResult::Fail();
}

CProgramInstrument::Phase CProgramInstrument::PhaseAfterInitiation() const {
    if (file_.kind == SoftwareFileKind::ProgramImage)
        return Phase::EraseImageBlocks;
    return file_.hasApplication ? Phase::EraseApplicationSectors : PhaseAfterApplication();
}

CProgramInstrument::Phase CProgramInstrument::PhaseAfterApplication() const {
    return file_.hasBootLoader ? Phase::EraseBootSector : Phase::Restart;
}

// Each block: the bar moves, a second's wait, then the erase of the block's first KB.
void CProgramInstrument::StepEraseImageBlocks() {
    if (!waitedBeforeErase_) {
        // Each block takes two steps: this one moves the bar and waits a second, and the next one
        // erases. The status line and the start of next_ are set only on the first block.
        if (eraseIndex_++ == 0) {
            next_ = file_.startAddress;
            AddStatus(str::kErasing);
        }
        pos_ += blocks_ / 100;
        Show(pos_);
        delayMs_ = kBeforeBlockEraseMs;
        waitedBeforeErase_ = true;
        return;
    }
    waitedBeforeErase_ = false;
    // The erase code is the block's first address in KB: 0x20000 gives 128.
    if (!Erase(static_cast<std::uint16_t>(next_ / 1024)))
        return;
    next_ += file_.eraseBlockSize;
    // Start 0x20000, 0x3000 bytes and 0x1000 erase blocks give codes 128, 132 and 136; next_ then
    // reaches 0x23000, and programming restarts at the start address.
    if (next_ >= file_.startAddress + file_.fileSize) {
        AddStatus(str::kProgrammingApplication);
        next_ = file_.startAddress;
        phase_ = Phase::ProgramImage;
    }
}

void CProgramInstrument::StepProgramImage() {
    // Here next_ is the instrument address, and offset is where that piece lies in the file.
    const std::uint32_t offset = next_ - file_.startAddress;
    // The last piece takes only the bytes left in the file.
    const std::uint32_t count = std::min(kProgramPieceBytes, file_.fileSize - offset);
    if (!WritePiece(next_, offset, count))
        return;
    if (++pos_ % kApplicationShowEvery == 0)
        Show(pos_);
    next_ += count;
    if (next_ < file_.lastAddress)
        return;
    // The writes must end exactly one past the last address, or the procedure fails.
    if (next_ != file_.lastAddress + 1)
        return Finish(false);
    phase_ = Phase::Restart;
}

void CProgramInstrument::StepEraseApplicationSectors() {
    if (eraseIndex_ == 0)
        AddStatus(str::kErasing);
    pos_ += blocks_ / 100;
    Show(pos_);
    // eraseIndex_ advances only after a successful erase; a failed erase has already finished the
    // procedure.
    if (!Erase(sectorCodes_[eraseIndex_]))
        return;
    if (++eraseIndex_ < sectorCodes_.size())
        return;
    AddStatus(str::kProgrammingApplication);
    // For a flash image, file offsets equal addresses, so next_ restarts at offset 0.
    next_ = 0;
    phase_ = Phase::ProgramApplication;
}

// One written piece per step; the boot loader's region and erased pieces are passed over.
void CProgramInstrument::StepProgramApplication() {
    // Skipped pieces cost no step: the loop runs until one piece is written or the file's end is
    // passed, and only then does the phase change.
    while (next_ <= file_.lastAddress) {
        const std::uint32_t address = next_;
        next_ += kProgramPieceBytes;
        if (address >= file_.bootStart && address <= file_.bootEnd)
            continue;
        // The piece at address 0 is sent from address 4, four bytes shorter, and its erased check
        // also starts there.
        const std::uint32_t skip = address == 0 ? kResetVectorBytes : 0;
        const auto first = file_.bytes.begin() + address + skip;
        if (std::all_of(first, file_.bytes.begin() + address + kProgramPieceBytes,
                        [](std::uint8_t b) { return b == 0xFF; }))
            continue;
        if (!WritePiece(address + skip, address + skip, kProgramPieceBytes - skip))
            return;
        if (++pos_ % kApplicationShowEvery == 0)
            Show(pos_);
        return;
    }
    phase_ = PhaseAfterApplication();
}

void CProgramInstrument::StepEraseBootSector() {
    AddStatus(str::kErasing);
    pos_ += blocks_ / 100;
    // When no application was erased before, the bar also jumps (B / 10) / 2, which is 10 for B =
    // 200.
    if (!file_.hasApplication)
        pos_ += (blocks_ / 10) / 2;
    Show(pos_);
    if (!Erase(file_.bootSector))
        return;
    AddStatus(str::kProgrammingBootLoader);
    next_ = file_.bootStart;
    phase_ = Phase::ProgramBootLoader;
}

void CProgramInstrument::StepProgramBootLoader() {
    // Pieces start at bootStart and step by whole pieces, so a region whose size is a multiple of
    // the piece ends with next_ at bootEnd + 1; any other end fails the procedure.
    while (next_ < file_.bootEnd) {
        const std::uint32_t address = next_;
        next_ += kProgramPieceBytes;
        const auto first = file_.bytes.begin() + address;
        if (std::all_of(first, first + kProgramPieceBytes,
                        [](std::uint8_t b) { return b == 0xFF; }))
            continue;
        if (!WritePiece(address, address, kProgramPieceBytes))
            return;
        if (++pos_ % kBootLoaderShowEvery == 0)
            Show(pos_);
        return;
    }
    if (next_ != file_.bootEnd + 1)
        return Finish(false);
    phase_ = Phase::Restart;
}

void CProgramInstrument::StepRestart() {
    AddStatus(str::kRestarting);
    // The whole procedure succeeds exactly when the restart write does.
    Finish(WriteBootRegisters(comm_, address_, reg::kBootRestart, keys_.restart, kRestartRetries,
                              false, owner_));
}

bool CProgramInstrument::WritePiece(std::uint32_t address, std::uint32_t offset,
                                    std::uint32_t count) {
    // Address 0x20080 goes out as 0x0002 then 0x0080, ahead of the data words.
    std::vector<std::uint16_t> words{static_cast<std::uint16_t>(address >> 16),
                                     static_cast<std::uint16_t>(address & 0xFFFF)};
    for (std::uint32_t i = 0; i < count; i += 2) {
        const std::uint8_t high = file_.bytes[offset + i];
        // An odd last byte is completed with the erased value, which programs nothing.
        const std::uint8_t low = i + 1 < count ? file_.bytes[offset + i + 1] : 0xFF;
        words.push_back(static_cast<std::uint16_t>(high << 8 | low));
    }
    if (WriteBootRegisters(comm_, address_, reg::kBootProgram, words, kPieceRetries, false, owner_))
        return true;
    // A failed write has already ended the procedure here, so callers only return.
    Finish(false);
    return false;
}

bool CProgramInstrument::Erase(std::uint16_t code) {
    if (EraseCommand(comm_, address_, keys_.erase, code, owner_))
        return true;
    Finish(false);
    return false;
}

void CProgramInstrument::AddStatus(int textId) {
    status_ += "\n" + LoadString(textId);
}

void CProgramInstrument::Finish(bool succeeded) {
    succeeded_ = succeeded;
    phase_ = Phase::Finished;
}

int ProgressPercent(int lower, int upper, int position) {
    // An empty or inverted range gives 0, which avoids a division by zero.
    if (upper <= lower)
        return 0;
    const std::int64_t at = std::clamp(position, lower, upper);
    // 64-bit math keeps (at - lower) * 100 from overflowing. With lower 0 and upper 1100, position
    // 550 gives 50, and position 2000 is clamped to 1100 for 100.
    return static_cast<int>((at - lower) * 100 / (static_cast<std::int64_t>(upper) - lower));
}

} // namespace pondix
