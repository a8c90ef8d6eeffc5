#pragma once
// The one dialog that runs a procedure: its message, its fields, its bar and status text, and the
// Stop and Cancel buttons the procedure allows. A single-shot timer steps the procedure and is
// started again after each step with the delay the step asked for, so steps never pile up and
// the window serves the user between them.
#include "procedure/procedure.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace pondix {

class CProcedureDialog : public QDialog {
    Q_OBJECT
public:
    explicit CProcedureDialog(CProcedure& procedure, QWidget* parent = nullptr);
    // The dialog owns the procedure it runs.
    explicit CProcedureDialog(std::unique_ptr<CProcedure> procedure, QWidget* parent = nullptr);

    CProcedure& Procedure() const { return procedure_; }

    // Runs one step now (the timer's work); nothing once the run has ended.
    void Tick();
    // How the run ended; meaningful once the dialog has closed.
    ProcedureEnd End() const { return end_; }
    bool Running() const { return !ended_; }

    // Stop ends the run keeping what was done, Cancel throws it away; without a Stop button, Esc
    // and the close button cancel when the procedure allows it and do nothing otherwise.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowProgress();
    void Finish(ProcedureEnd end);

    CProcedure& procedure_;
    std::unique_ptr<CProcedure> owned_;
    QTimer timer_;
    QLabel* message_ = nullptr;
    std::vector<QLineEdit*> fields_;
    QProgressBar* bar_ = nullptr;
    QLabel* status_ = nullptr;
    ProcedureEnd end_ = ProcedureEnd::Cancelled;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace pondix
