#pragma once
// What the instrument windows of all families share: a modal window for one address that offers
// to start a waiting instrument when it opens, then polls the instrument on timer 1. Every tick
// stops the timer, reads the live block once, puts what the block says into the controls and
// starts the timer again, so ticks never overlap and a period counts from the end of a tick.
#include "comm/line_requester.h"
#include "platform/owner.h"
#include "trend/live_trend.h"
#include "windows/live_recording.h"
#include "windows/live_tick.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace pondix {

class CSerialComm;
class CTrendDialog;
struct SetUpFamily;

class CLiveInstrumentWindow : public QDialog {
    Q_OBJECT
public:
    ~CLiveInstrumentWindow() override;

    // Set by the opener before the window runs.
    void SetAddress(int address);
    int Address() const { return address_; }
    // The type index handed to backup and restore.
    virtual int WindowTypeIndex() const = 0;

    // The opening steps: a start offer when the instrument waits for start, then the poll at
    // 200 ms. They run as soon as the window is first shown.
    void OnInitDialog();
    // One tick of timer 1: the live block, and what the family reads behind it on this tick,
    // are read on the line's thread, and the window shows them when they come (and then starts
    // the timer again). A tick while a read is on its way does nothing.
    void OnTimer();
    // A tick whose read is on its way.
    bool TickPending() const { return requests_.Pending() > 0; }
    bool IsPolling() const;
    int PollIntervalMs() const;

    // Runs a dialog over the window with the poll stopped, then starts the poll again after
    // restartMs.
    void RunWithPollSuspended(int restartMs, const std::function<void()>& run);

    // Closing ends the poll.
    void done(int result) override;

    // The live values of the window over time, fed by its own poll, and the dialog that shows
    // them ("T&rend"; opened on demand, it lives as long as the window).
    const LiveTrend& Trend() const { return recording_.Trend(); }
    void OpenTrend();
    CTrendDialog* TrendDialog() const { return trendDialog_; }

    // The live log of the window ("Lo&g..." beside "T&rend"): after the file's choice each tick
    // writes a line per series of the trend with the value text, state and status the window
    // shows, with no request of its own. "Stop lo&g", a failed write or closing the window ends
    // it; the lines written stay in the file.
    void ToggleLog();
    bool LogRunning() const { return recording_.LogRunning(); }
    const std::string& LogPath() const { return recording_.LogPath(); }

protected:
    CLiveInstrumentWindow(CSerialComm& comm, int blockCount, QWidget* parent);

    // Puts what the block says into the controls; returns the time until the next tick.
    virtual int ShowBlock(const LiveBlock& block) = 0;

    // What a family reads behind the block on the ticks that need it (the program text, the
    // MIV's name and options). Made on the user's thread as a tick begins, from what the window
    // knows then, it runs on the line's thread right after the block's read; what it returns
    // runs on the user's thread just before ShowBlock and hands it what was read.
    using ReadAfterBlock = std::function<std::function<void()>(CSerialComm&, const LiveBlock&)>;
    virtual ReadAfterBlock ReadsAfterBlock() { return {}; }
    // A new address or type: the caption changes.
    virtual void UpdateCaption() = 0;

    // Where the dialogs of the set-up, backup and restore buttons are opened, each for this
    // window's address and WindowTypeIndex() inside RunWithPollSuspended: the set-up sheet (a
    // family's own) after its opening steps (question, state check), restarting after 200 ms
    // when shown and 0 ms when edited; backup and restore (the same for every family) restarting
    // after 200 ms.
    virtual void OpenSetUp(bool edit);
    virtual void OpenBackup();
    virtual void OpenRestore();

    // The set-up sheet's opening steps, then runSheet with the poll suspended as OpenSetUp says.
    void RunSetUpSheet(bool edit, const std::function<void()>& runSheet);

    CSerialComm& Comm() const { return comm_; }
    OwnerHandle Owner();

    // The buttons' instrument commands: interactive, no prefix and no extra text; the poll goes
    // on meanwhile.
    void SendButtonCommand(int command);
    // "Change..": the number entry writes the new level straight into the instrument while the
    // poll goes on; the next tick shows the value.
    void EnterLevel(int entryRegister, int captionId, const QLineEdit* shown);

    // The series of the family's trend, set by the family's constructor.
    void SetTrendSeries(std::vector<TrendSeries> series);
    // The texts the tick shows, in the order of the series (a family's ShowBlock ends with it,
    // after the state and status are shown). They go to the window's live log too.
    void FeedTrend(const std::vector<std::string>& shownTexts);
    // The serial number as the last tick read it, for the title of a saved trend picture (the
    // transmitters' ticks set it themselves).
    void NoteSerialNumber(const std::string& serialNumber) { serialNumber_ = serialNumber; }
    // The fields whose state and status texts the live log writes, set by the family's
    // constructor (the transmitters' rows set theirs).
    void SetLoggedFields(const QLineEdit* state, const QLineEdit* status);
    // The family's set-up, whose measurement unit is the unit of the series made without one
    // (the weights). The live registers do not carry it: it is read once, in the background,
    // when the trend or the log first needs it, and again after a failed read.
    void SetWeightUnitFamily(const SetUpFamily& family) { recording_.SetWeightUnitFamily(family); }

    // Building the controls.
    QLineEdit* AddField(QGridLayout* grid, int row, const QString& label, int id, int span = 1);
    QPushButton* AddButton(const QString& text, int id);
    // The numbers of the command buttons, which differ between the families' dialogs.
    struct CommandButtonIds {
        int editSetUp;
        int showSetUp;
        int backup;
        int restore;
    };
    // The column of command buttons every family has (set-up group, start, backup, restore,
    // close and the hidden help), each wired to its action. A family's further buttons join the
    // set-up group below the two set-up buttons; they are enabled and disabled with the others,
    // and the family wires them itself.
    QVBoxLayout* BuildCommandButtons(const CommandButtonIds& ids,
                                     const std::vector<QPushButton*>& moreInSetUpGroup = {});
    // The buttons that need an operable instrument: the commands and the level entries (a
    // family adds its own).
    void AddInstrumentButtons(const std::vector<QPushButton*>& buttons);
    void EnableInstrumentButtons(bool enabled);
    static void Show(QLineEdit* edit, const std::string& text);
    static void Show(QLabel* label, const std::string& text);

    void showEvent(QShowEvent* event) override;

private:
    CSerialComm& comm_;
    // Dropped whenever the poll stops, so that a read still on the line is never shown.
    LineRequester requests_;
    int blockCount_;
    int address_ = 1;
    bool opened_ = false;
    bool openingQueued_ = false;
    QTimer* timer_ = nullptr;
    std::vector<QPushButton*> instrumentButtons_;
    // The trend, the live log and the weights' unit.
    LiveRecording recording_;
    CTrendDialog* trendDialog_ = nullptr;
    std::string serialNumber_;
    QPushButton* logButton_ = nullptr;
    const QLineEdit* loggedState_ = nullptr;
    const QLineEdit* loggedStatus_ = nullptr;
    void RefreshTrend();
    void ShowLogState();
};

} // namespace pondix
