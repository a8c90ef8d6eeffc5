#pragma once
// The line search window: asks one address per tick of its timer and shows how far it got.
#include "selection/instrument_search.h"

#include <QDialog>
#include <QTimer>

class QLineEdit;

namespace pondix {

class CSerialComm;

class CInstrumentSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Between two addresses the window keeps serving the user (Stop, Cancel).
    static constexpr int kTickMs = 20;

    explicit CInstrumentSearchDialog(CSerialComm& comm, QWidget* parent = nullptr);

    const CInstrumentSearch& Search() const { return search_; }

    // One tick of the timer: asks the next address, shows it and the number found, and ends the
    // window with OK after the last address.
    void Tick();

    // Stop (OK) keeps what was found so far; Cancel throws it away. Both stop the timer first.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CInstrumentSearch search_;
    QTimer timer_;
    QLineEdit* addressField_ = nullptr;
    QLineEdit* foundField_ = nullptr;
    bool started_ = false;
};

} // namespace pondix
