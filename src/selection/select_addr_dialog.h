#pragma once
// Asks for one instrument address and accepts it only when a known instrument answers there.
#include "selection/select_addr.h"

#include <QDialog>

class QLineEdit;

namespace pondix {

class CSerialComm;

class CSelectAddrDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSelectAddrDialog(CSerialComm& comm, QWidget* parent = nullptr);

    // After OK: the address and the type index of the instrument there (never 0).
    int Address() const { return select_.address; }
    int TypeIndex() const { return select_.typeIndex; }

    // OK: checks the address and the instrument; stays open, focus in the address, on a refusal.
    void accept() override;

private:
    CSerialComm& comm_;
    CSelectAddr select_;
    QLineEdit* addressField_ = nullptr;
};

} // namespace pondix
