#pragma once
// The upgrade itself: the boot loader is started with its initiation key, the flash erased and
// programmed in 128-byte pieces, and the instrument restarted. It runs as a procedure of short
// steps (one write, or the start of one wait), so that a window timer or a plain loop can drive
// it; the waits are measured on the clock, so a virtual clock lets them pass at once.
#include "platform/owner.h"
#include "upgrade/boot_loader_keys.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;
class Clock;
struct SoftwareFile;

class ProgramInstrument {
public:
    // The progress display's step.
    static constexpr int kProgressStep = 5;

    // The file and the keys must outlive the procedure; the keys must be complete.
    ProgramInstrument(CSerialComm& comm, int address, const SoftwareFile& file,
                      const BootLoaderKeys& keys);

    // The window that owns the procedure's messages (the progress display).
    void SetMessageOwner(OwnerHandle owner) { owner_ = owner; }

    // Does the next piece of work, or nothing while a wait runs.
    void Step();
    // Milliseconds until the running wait is over; 0 when Step would work at once.
    int WaitMs() const;
    bool Done() const { return phase_ == Phase::Finished; }
    bool Succeeded() const { return succeeded_; }

    // The progress display: its range, the position shown and the status text (lines separated
    // by "\n").
    int RangeLower() const { return 0; }
    int RangeUpper() const { return upper_; }
    int Position() const { return shown_; }
    const std::string& Status() const { return status_; }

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
    void StartWait(int ms);
    void Finish(bool succeeded);

    CSerialComm& comm_;
    Clock& clock_;
    int address_;
    const SoftwareFile& file_;
    const BootLoaderKeys& keys_;
    OwnerHandle owner_ = kNoOwner;

    Phase phase_ = Phase::Initiate;
    bool succeeded_ = false;
    std::string status_;
    int blocks_; // B: the 128-byte pieces to program
    int upper_;  // B + B / 10
    int pos_;    // p
    int shown_;  // the position last shown
    std::int64_t waitEndMicros_ = 0;
    bool waitedBeforeErase_ = false;
    std::uint32_t next_ = 0; // the address (program image) or file offset (flash image) next
    std::size_t eraseIndex_ = 0;
    std::vector<std::uint16_t> sectorCodes_;
};

// Steps the procedure to its end, sleeping its waits on the clock; afterStep runs after every
// step and every wait.
void RunToEnd(ProgramInstrument& procedure, Clock& clock, const std::function<void()>& afterStep);

// The share of the range reached, in percent, of the position kept inside the range; 0 for an
// empty range.
int ProgressPercent(int lower, int upper, int position);

} // namespace pondix
