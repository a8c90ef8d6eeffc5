#pragma once
// The main window's view: the list of watched instruments with their live weights, polled by a
// 20 ms timer, and the handlers of the main menu's own commands.
#include "instrument/instr_list_polling.h"
#include "instrument/instr_to_view_record.h"
#include "trend/live_log.h"

#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace pondix {

class CSerialComm;
class SettingsStore;

// The dialogs and windows the view's commands open. Each is run modally by the view, with the
// polling stopped where the command asks for it; a command whose dialog is not there is disabled,
// and a double-click on a family without a window does nothing.
struct ViewDialogs {
    // The instruments sheet on a copy of the records; true on OK, the copy's selected flags then
    // hold the choice.
    std::function<bool(QWidget* parent, InstrRecords& records)> chooseInstruments;
    // The address dialog; true on OK with an address and its type index (never 0).
    std::function<bool(QWidget* parent, int& address, int& typeIndex)> selectAddress;
    std::function<void(QWidget* parent)> setUpFiles;
    std::function<void(QWidget* parent)> commTester;
    std::function<void(QWidget* parent)> softwareUpgrade;
    // The instrument windows of the families, given the address and the type index.
    std::function<void(QWidget* parent, int address, int typeIndex)> orvWindow;
    std::function<void(QWidget* parent, int address, int typeIndex)> mivWindow;
    std::function<void(QWidget* parent, int address, int typeIndex)> zunWindow;
};

class CPondixView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollPeriodMs = 20;
    // The list's width on a first run; the user can drag it wider or narrower and it is kept.
    static constexpr int kListWidth = 255;
    static constexpr int kMinListWidth = 120;

    CPondixView(CSerialComm& comm, SettingsStore& settings, QWidget* parent = nullptr);
    ~CPondixView() override;

    // Builds the list from the stored selection and starts polling.
    void OnInitialUpdate();

    ViewDialogs& Dialogs() { return dialogs_; }
    const ViewDialogs& Dialogs() const { return dialogs_; }

    // The commands of the main menu that the view handles.
    void OnChooseInstruments(); // 32772
    void OnCommParameters();    // 32771
    void OnSelectInstrument();  // 32773
    void OnSetUpFiles();        // 32774
    void OnCommTester();        // 32783
    void OnSoftwareUpgrade();   // 32782
    // Opens the window of the family of typeIndex for the address, polling stopped meanwhile.
    void OpenInstrumentWindow(int address, int typeIndex);

    // One polling tick, as the timer runs it: the timer is stopped during the reads.
    void OnPollTimer();
    bool IsPolling() const { return timer_.isActive() || poller_->Ticking(); }

    // The live log of the list: after the file's choice every poll's result becomes a line of the
    // CSV file, with no request of its own, until it is stopped or a write fails.
    void OnStartListLog();
    void OnStopListLog();
    bool ListLogRunning() const { return listLog_.Running(); }
    const std::string& ListLogPath() const { return listLog_.Path(); }

    // Keeps the list's width for the next run.
    void SaveLayout();

    QTreeWidget* List() const { return list_; }
    QSplitter* Splitter() const { return splitter_; }
    const InstrListPoller& Poller() const { return *poller_; }
    const InstrRecords& Records() const { return records_; }
    const QIcon& ImageIcon(int image) const;

signals:
    // The live log started or ended.
    void ListLogChanged(bool running);
    // The line was found gone, or back again, by the list's polls.
    void LineGoneChanged(bool gone);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class ListRows;

    void StopPolling();
    void RestartPolling();
    // After a tick: tells whether the line has gone, when that changed.
    void NoteLineState();
    void ResetRecords();
    void OnListDoubleClicked();
    void LogPoll(int address, ModbusResult result, const std::uint16_t* registers,
                 std::chrono::system_clock::time_point polledAt);

    CSerialComm& comm_;
    SettingsStore& settings_;
    ViewDialogs dialogs_;
    InstrRecords records_{};
    QSplitter* splitter_ = nullptr;
    int listWidth_ = kListWidth;
    QTreeWidget* list_ = nullptr;
    std::unique_ptr<ListRows> rows_;
    std::unique_ptr<InstrListPoller> poller_;
    std::array<QIcon, kListImageCount> icons_;
    QTimer timer_;
    bool lineGone_ = false;
    LiveLogSession listLog_;
};

} // namespace pondix
