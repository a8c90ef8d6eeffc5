#pragma once
// What the live windows of the transmitters (ORV, ZUN) share: the rows from the input signal
// down to the status, with the two "Change.." buttons beside the levels, the shared part of a
// tick shown in them, and the program text, which a tick keeps, reads again or blanks.
#include "windows/live_instrument_window.h"

#include <functional>
#include <optional>
#include <string>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace pondix {

class CTransmitterInstrument : public CLiveInstrumentWindow {
    Q_OBJECT
protected:
    CTransmitterInstrument(CSerialComm& comm, QWidget* parent);

    // The transmitters' read behind the block: the program text, on the ticks whose step says
    // so (step works the tick out from the block as ShowBlock will).
    ReadAfterBlock ProgramTextAfterBlock(std::function<ProgramTextStep(const LiveBlock&)> step);
    // The program text as the tick says: kept, read again (not interactive; a tick of the poll
    // has read it on the line's thread already) or blanked.
    void ApplyProgramStep(ProgramTextStep step);
    const std::string& ProgramText() const { return program_; }

    // The rows the transmitters share, from the input signal down to the status, with the two
    // "Change.." buttons beside the levels; returns the next free row.
    int AddTransmitterRows(QGridLayout* fields, int row, const QString& level1Label,
                           const QString& level2Label, int stateId);
    // Puts the shared part of a tick into those rows, takes its program step and enables the
    // buttons that need an operable instrument.
    void ShowTransmitterTick(const TransmitterTick& tick);

private:
    std::string program_ = "------";
    // The program text read behind this tick's block, until the tick takes it.
    std::optional<std::string> programAhead_;
    struct TransmitterFields {
        QLineEdit* inputSignal = nullptr;    // 1004
        QLineEdit* analogueOutput = nullptr; // 1005
        QLabel* analogueUnit = nullptr;      // 1171
        QLineEdit* relay1 = nullptr;         // 1006
        QLineEdit* relay2 = nullptr;         // 1007
        QLineEdit* level1 = nullptr;         // 1008
        QLineEdit* level2 = nullptr;         // 1009
        QLineEdit* state = nullptr;          // 1016 or 1382
        QLineEdit* status = nullptr;         // 1017
    } transmitter_;
};

} // namespace pondix
