#pragma once
// CZunSetUpPropSheet: the set-up of a ZUN 3 on eight pages, shown or edited.
#include "setup/setup_sheet.h"

namespace pondix {

class CZunSetUpPropSheet : public CSetUpPropSheet {
    Q_OBJECT
public:
    // edit false shows the set-up.
    CZunSetUpPropSheet(CSerialComm& comm, int address, bool edit, QWidget* parent = nullptr);
};

} // namespace pondix
