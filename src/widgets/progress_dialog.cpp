/*
 * Shows long work in a modeless dialog with a status line, a bar and a percent label, and keeps
 * the owner window disabled meanwhile. Create disables the owner and shows the dialog. SetPos,
 * OffsetPos and StepIt move the bar through MoveTo, which clamps the position and updates the
 * percent. DestroyWindow, which the destructor also runs, enables the owner again.
 * DialogProgressDisplay adapts the dialog to ProgressDisplay and creates it at once.
 */
#include "widgets/progress_dialog.h"

#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace pondix {
namespace {

constexpr int kDefaultCaption = 117;
constexpr int kIdBar = 1003;
constexpr int kIdPercent = 1004;
constexpr int kIdStatus = 1005;

class DialogProgressDisplay : public ProgressDisplay {
public:
    // The dialog is created and shown on construction. When the display is destroyed,
    // CProgressDlg's destructor closes it and enables the owner again.
    DialogProgressDisplay(OwnerHandle owner, const std::string& caption) {
        dialog_.Create(ToWidget(owner));
        if (!caption.empty())
            dialog_.setWindowTitle(QString::fromStdString(caption));
    }
    void SetRange(int lower, int upper) override { dialog_.SetRange(lower, upper); }
    void SetPos(int pos) override { dialog_.SetPos(pos); }
    void SetStatus(const std::string& text) override {
        dialog_.SetStatus(QString::fromStdString(text));
    }

private:
    CProgressDlg dialog_;
};

} // namespace

CProgressDlg::CProgressDlg(int captionId)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      captionId_(captionId == 0 ? kDefaultCaption : captionId) {
    setModal(false);
    status_ = SetControlId(new QLabel(this), kIdStatus);
    bar_ = SetControlId(new QProgressBar(this), kIdBar);
    bar_->setTextVisible(false);
    percent_ = SetControlId(new QLabel(QStringLiteral(" 0 %"), this), kIdPercent);
    percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) +
                              8);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* barRow = new QHBoxLayout;
    barRow->addWidget(bar_, 1);
    barRow->addWidget(percent_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addLayout(barRow);
    setMinimumWidth(340);
}

CProgressDlg::~CProgressDlg() {
    if (created_)
        DestroyWindow();
}

bool CProgressDlg::Create(QWidget* owner) {
    // The owner is the whole window the command came from, or the active one.
    owner_ = owner != nullptr ? owner->window() : QApplication::activeWindow();
    if (owner_ != nullptr && owner_->isEnabled()) {
        // ownerDisabled_ records that this dialog did the disabling, so DestroyWindow enables only
        // an owner it disabled itself.
        owner_->setEnabled(false);
        ownerDisabled_ = true;
    }
    // Not a child widget of the owner: a disabled owner would disable it too. It stays above the
    // owner as its transient window instead.
    setWindowTitle(QString::fromStdString(LoadString(captionId_)));
    bar_->setRange(lower_, upper_);
    bar_->setValue(lower_);
    pos_ = lower_;
    // winId creates the native window so that windowHandle can be set as a transient of the owner.
    winId();
    if (owner_ != nullptr && owner_->windowHandle() != nullptr && windowHandle() != nullptr)
        windowHandle()->setTransientParent(owner_->windowHandle());
    show();
    created_ = true;
    return true;
}

void CProgressDlg::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // An upper end below the lower end collapses the bar to the lower end: SetRange(10, 5) gives
    // the range 10..10 and the position 10.
    bar_->setRange(lower_, std::max(lower_, upper_));
    pos_ = std::clamp(pos_, lower_, std::max(lower_, upper_));
    bar_->setValue(pos_);
}

int CProgressDlg::SetStep(int step) {
    const int previous = step_;
    step_ = step;
    return previous;
}

int CProgressDlg::SetPos(int pos) {
    return MoveTo(pos);
}

int CProgressDlg::OffsetPos(int delta) {
    return MoveTo(pos_ + delta);
}

int CProgressDlg::StepIt() {
    const int next = pos_ + step_;
    // The position wraps past the end: with range 0..100 and step 5, 95 goes to 100 and 100 goes
    // back to 0.
    return MoveTo(next > upper_ ? lower_ : next);
}

int CProgressDlg::MoveTo(int pos) {
    const int previous = pos_;
    pos_ = std::clamp(pos, lower_, std::max(lower_, upper_));
    bar_->setValue(pos_);
    UpdatePercent(pos_);
    return previous;
}

void CProgressDlg::UpdatePercent(int pos) {
    // An empty range (lower = upper) has no share to show: it stays at 0 rather than dividing by 0.
    const std::int64_t span = static_cast<std::int64_t>(upper_) - lower_;
    int percent =
        span > 0 ? static_cast<int>((static_cast<std::int64_t>(pos) - lower_) * 100 / span) : 0;
    if (percent != 100)
        percent %= 100;
    const QString text = QString::asprintf("%d%c", percent, '%');
    // The label is rewritten only when its text changes, not on every position.
    if (percent_->text() != text)
        percent_->setText(text);
}

void CProgressDlg::SetStatus(const QString& text) {
    status_->setText(text);
}

void CProgressDlg::DestroyWindow() {
    if (ownerDisabled_ && owner_ != nullptr) {
        owner_->setEnabled(true);
        owner_->activateWindow();
    }
    ownerDisabled_ = false;
    created_ = false;
    hide();
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

std::unique_ptr<ProgressDisplay> StartProgressDialog(OwnerHandle owner,
                                                     const std::string& caption) {
    return std::make_unique<DialogProgressDisplay>(owner, caption);
}

} // namespace pondix
