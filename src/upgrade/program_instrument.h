#pragma once
// The upgrade itself: the boot loader is started with its initiation key, the flash erased and
// programmed in 128-byte pieces, and the instrument restarted. It runs as a procedure of short
// steps (one write, or one wait asked of whoever steps it), so that the procedure dialog's timer
// or a plain loop on a clock drives it; a virtual clock lets the waits pass at once.
#include "platform/owner.h"
#include "procedure/procedure.h"
#include "upgrade/boot_loader_keys.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;
struct SoftwareFile;

class CProgramInstrument : public CProcedure {
public:
    // The file and the keys must outlive the procedure; the keys must be complete.
    CProgramInstrument(CSerialComm& comm, int address, const SoftwareFile& file,
                       const BootLoaderKeys& keys);

    // The window that owns the procedure's messages (the procedure dialog).
    void SetMessageOwner(OwnerHandle owner) { owner_ = owner; }

    // "Software upgrade in progress !"; the bar runs from 0 to B + B / 10 for B pieces and moves
    // every 10 pieces of the application and every 4 of the boot loader; the status text gains a
    // line for each stage.
    std::string Caption() const override;
    int BarRange() const override { return upper_; }
    int BarPosition() const override { return shown_; }
    std::string StatusText() const override { return status_; }

    // Does the next piece of work; a wait is the delay it asks before the next step.
    StepResult Step() override;
    bool Done() const { return phase_ == Phase::Finished; }
    bool Succeeded() const { return succeeded_; }

private:
    enum class Phase {
        Initiate,
        EraseImageBlocks,
        ProgramImage,
        EraseApplicationSectors,
        ProgramApplication,
        EraseBootSector,
        ProgramBootLoader,
        Restart,
        Finished
    };

    Phase PhaseAfterInitiation() const;
    Phase PhaseAfterApplication() const;
    void StepEraseImageBlocks();
    void StepProgramImage();
    void StepEraseApplicationSectors();
    void StepProgramApplication();
    void StepEraseBootSector();
    void StepProgramBootLoader();
    void StepRestart();

    // Writes one piece: address words, then the data bytes as words, first byte high. False (and
    // the procedure finished) when the write failed.
    bool WritePiece(std::uint32_t address, std::uint32_t offset, std::uint32_t count);
    bool Erase(std::uint16_t code);
    void AddStatus(int textId);
    void Show(int position) { shown_ = position; }
    void Finish(bool succeeded);

    CSerialComm& comm_;
    int address_;
    const SoftwareFile& file_;
    const BootLoaderKeys& keys_;
    OwnerHandle owner_ = kNoOwner;

    Phase phase_ = Phase::Initiate;
    bool succeeded_ = false;
    std::string status_;
    int blocks_;      // B: the 128-byte pieces to program
    int upper_;       // B + B / 10
    int pos_;         // p
    int shown_;       // the position last shown
    int delayMs_ = 0; // asked of the next step
    bool waitedBeforeErase_ = false;
    std::uint32_t next_ = 0; // the address (program image) or file offset (flash image) next
    std::size_t eraseIndex_ = 0;
    std::vector<std::uint16_t> sectorCodes_;
};

// The share of the range reached, in percent, of the position kept inside the range; 0 for an
// empty range.
int ProgressPercent(int lower, int upper, int position);

} // namespace pondix
