#pragma once
// CMivSetUpPropSheet: the set-up of a MIV 3 on eleven pages, shown or edited, or its batching
// set-up alone on the Batching page.
#include "setup/setup_sheet.h"

namespace pondix {

class CMivSetUpPropSheet : public CSetUpPropSheet {
    Q_OBJECT
public:
    // Show mode (edit false), edit mode (edit true) or batching edit (edit and batchingOnly).
    CMivSetUpPropSheet(CSerialComm& comm, int address, bool edit, bool batchingOnly,
                       QWidget* parent = nullptr);

    bool OpenSession() override;
    bool BatchingOnly() const { return batchingOnly_; }

protected:
    void OnInitSheet() override;
    bool OnOK() override;
    bool OnCancel() override;

private:
    bool batchingOnly_;
};

} // namespace pondix
