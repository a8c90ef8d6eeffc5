#pragma once
// COrvSetUpPropSheet: the set-up of an ORV 3 or ORV 5P on seven pages, shown or edited.
#include "setup/setup_sheet.h"

namespace pondix {

class COrvSetUpPropSheet : public CSetUpPropSheet {
    Q_OBJECT
public:
    // typeIndex 1 (ORV 3) or 11 (ORV 5P); edit false shows the set-up.
    COrvSetUpPropSheet(CSerialComm& comm, int typeIndex, int address, bool edit,
                       QWidget* parent = nullptr);
};

} // namespace pondix
