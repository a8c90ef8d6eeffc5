#pragma once
// The line search window: the search procedure in the procedure dialog, one address per tick.
#include "selection/instrument_search.h"
#include "widgets/procedure_dialog.h"

namespace pondix {

class CSerialComm;

class CInstrumentSearchDialog : public CProcedureDialog {
    Q_OBJECT
public:
    static constexpr int kTickMs = kSearchTickMs;

    explicit CInstrumentSearchDialog(CSerialComm& comm, QWidget* parent = nullptr,
                                     int first = kFirstAddress, int last = kLastAddress,
                                     SearchTimeout timeout = SearchTimeout::Standard)
        : CProcedureDialog(std::make_unique<CInstrumentSearch>(comm, first, last, timeout),
                           parent) {}

    const CInstrumentSearch& Search() const {
        return static_cast<const CInstrumentSearch&>(Procedure());
    }
};

} // namespace pondix
