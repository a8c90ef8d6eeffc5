#pragma once
// CMivSetUpBatchActivityDialog: one batching activity of a MIV on twenty rows laid out by its
// type. In edit mode a ">>" writes the row's parameter and the layout follows the new value at
// once; in show mode the set-up is re-read one group per tick.
#include "comm/line_requester.h"
#include "setup/miv_batch_activity.h"
#include "setup/setup_row_view.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pondix {

class CSerialComm;
class CSetUpModel;

class CMivSetUpBatchActivityDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 186;
    static constexpr int kShowModeRefreshMs = 500;

    // activity 1-6; model is the sheet's MIV set-up, read before the dialog runs.
    CMivSetUpBatchActivityDialog(CSerialComm& comm, CSetUpModel& model, int activity, bool editMode,
                                 QWidget* parent = nullptr);

    // The activity of a set-up file's model: edited, an entry going into the model, nothing read
    // or written on the line.
    void EditFile() {
        editMode_ = true;
        fileMode_ = true;
    }

    // The rows' values become dashes (failed read), or show the model after re-reading the
    // activity's group first when asked.
    void Refresh(bool reread, bool dashes);
    // One step of the show-mode cycle: the group is read on the line's thread and shown when it
    // comes, then the timer starts again; a tick while a read is on its way does nothing.
    void OnTimer();
    // The timer runs or a read of it is on its way.
    bool IsRefreshing() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnButton(std::size_t row);

    CSerialComm& comm_;
    CSetUpModel& model_;
    int activity_;
    bool editMode_;
    bool fileMode_ = false;
    int showStep_ = 1;
    bool shown_ = false;
    QTimer* timer_ = nullptr;
    // Dropped when the dialog closes, so that a read still on the line is never shown.
    LineRequester requests_;
    std::array<SetUpRowControls, kActivityRowCount> rows_{};
    ActivityView view_{};
};

} // namespace pondix
