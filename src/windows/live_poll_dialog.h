#pragma once
// A small live dialog over an instrument window (the MIV information and levels dialogs): it
// polls its instrument on its own timer 1 while it is open, and the window under it polls on.
// Each tick stops the timer, reads on the line's thread, shows what it read when it comes, and
// starts the timer again with the period the tick chose, so the dialog's ticks never overlap and
// alternate with the window's on the one line.
#include "comm/line_requester.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QGridLayout;
class QLineEdit;
class QShowEvent;
class QTimer;

namespace pondix {

class CSerialComm;

class CLivePollDialog : public QDialog {
    Q_OBJECT
public:
    ~CLivePollDialog() override;

    // Set by the opener before the dialog runs; the caption ends with it.
    void SetAddress(int address);
    int Address() const { return address_; }

    // One tick of timer 1.
    void OnTimer();
    bool IsPolling() const;
    int PollIntervalMs() const;

    // Closing ends the poll.
    void done(int result) override;

protected:
    // captionStart: the caption before the address; firstTickMs: the wait before the first tick
    // once the dialog is shown.
    CLivePollDialog(CSerialComm& comm, const QString& captionStart, int firstTickMs,
                    QWidget* parent);

    // Starts a tick: calls ReadThenShow once.
    virtual void Tick() = 0;
    // read runs on the line's thread from what the dialog knew when the tick began and must not
    // touch the dialog; show puts its result into the controls and returns the time until the
    // next tick.
    template <class Result>
    void ReadThenShow(std::function<Result(CSerialComm&)> read,
                      std::function<int(const Result&)> show) {
        requests_.Request<Result>(std::move(read), [this, show = std::move(show)](Result result) {
            const int nextMs = show(result);
            if (open_)
                StartTimer(nextMs);
        });
    }

    // Runs an entry dialog with the poll stopped, then polls again after restartMs.
    void RunWithPollSuspended(int restartMs, const std::function<void()>& run);

    CSerialComm& Comm() const { return comm_; }

    QLineEdit* AddField(QGridLayout* grid, int row, int column, const QString& label, int id);
    static void Show(QLineEdit* edit, const std::string& text);

    void showEvent(QShowEvent* event) override;

private:
    void StartTimer(int ms);

    CSerialComm& comm_;
    LineRequester requests_;
    QString captionStart_;
    int firstTickMs_;
    int address_ = 1;
    bool open_ = false;
    QTimer* timer_ = nullptr;
};

} // namespace pondix
