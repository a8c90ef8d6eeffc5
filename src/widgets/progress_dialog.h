#pragma once
// The modeless progress dialog (dialog 116) of long work such as a software upgrade. While it
// lives, its owner window is disabled so that no other command can start. It pumps no events of
// its own: work that must keep the program responsive runs as a procedure stepped by a timer.
// Only DestroyWindow closes it: Enter, Esc and the window's close button do nothing.
#include "platform/owner.h"
#include "platform/prompter.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;

namespace pondix {

class CProgressDlg : public QDialog {
    Q_OBJECT

public:
    // captionId: the string of the caption; 0 gives 117 "Software upgrade in progress !".
    explicit CProgressDlg(int captionId = 0);
    ~CProgressDlg() override;

    // Disables the owner's window (when enabled) and shows the dialog over it.
    bool Create(QWidget* owner = nullptr);
    void SetRange(int lower, int upper);
    // The previous step.
    int SetStep(int step);
    // SetPos, OffsetPos and StepIt return the previous position. Positions stay within the range;
    // a step past the upper end starts the bar over from the lower end.
    int SetPos(int pos);
    int OffsetPos(int delta);
    int StepIt();
    void SetStatus(const QString& text);
    // Enables the owner again if this dialog disabled it, and closes the dialog.
    void DestroyWindow();

public slots:
    void accept() override {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int MoveTo(int pos);
    void UpdatePercent(int pos);

    int captionId_;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 5;
    int pos_ = 0;
    QPointer<QWidget> owner_;
    bool ownerDisabled_ = false;
    bool created_ = false;
    QProgressBar* bar_;
    QLabel* percent_;
    QLabel* status_;
};

// The progress display of the prompter, shown by a CProgressDlg over the owner; an empty caption
// keeps the dialog's own.
std::unique_ptr<ProgressDisplay> StartProgressDialog(OwnerHandle owner, const std::string& caption);

} // namespace pondix
