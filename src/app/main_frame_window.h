#pragma once
// The program's main frame: menu 128, tool bar, status bar, the instrument list as its view, and
// the one Modbus master of the whole run with its line parameters.
#include "app/pondix_doc.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "platform/port_lister.h"

#include <QMainWindow>
#include <QRect>

#include <map>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QToolBar;

namespace pondix {

class CPondixView;
class Clock;
class LineExecutor;
class PortLister;
class Prompter;
class SerialLine;
class SettingsStore;

// What the frame talks to the outside world through.
struct FrameServices {
    SettingsStore& settings;
    PortLister& ports;
    SerialLine& line;
    Clock& clock;
    Prompter& prompter;
    // Ports no enumeration finds that the port list offers all the same (the simulated line).
    std::vector<PortInfo> extraPorts = {};
    // The thread the line is worked on; none: the user-interface thread.
    LineExecutor* lineExecutor = nullptr;
};

// The frame's place on a screen: 7/8 of its width and height, centred.
QRect InitialFrameGeometry(const QRect& available);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The frame's window is placed on the primary screen; the port is not opened yet.
    explicit CMainFrame(FrameServices services, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The frame's creation: tool bar and status bar, then the port is opened (a failure has been
    // shown and the program runs on without a port) and the splash shown.
    bool OnCreate();

    CSerialComm& Comm() { return comm_; }
    CCommSetup& CommSetup() { return setup_; }
    CPondixView* View() const { return view_; }
    CPondixDoc& Document() { return document_; }
    // The menu command of a number (32771, 57664 ...), nullptr for an unknown one.
    QAction* Command(int id) const;
    QToolBar* ToolBar() const { return toolBar_; }
    // Enables the commands whose dialogs are wired into the view.
    void UpdateCommands();
    // Writes the service report of the main list's instruments into the folder, with the
    // procedure dialog, and says where it is ("File > Service report..." after the folder's
    // choice).
    void RunServiceReport(const std::string& folder);

protected:
    // Size, position and the bars' state are kept for the next run.
    void closeEvent(QCloseEvent* event) override;

private:
    void RestoreWindowState();
    void BuildMenu();
    void BuildToolBar();
    void BuildStatusBar();
    // The command's prompt is the string of promptId, or of the command's own number.
    QAction* AddCommand(QMenu* menu, int id, const QString& text, int promptId = 0);
    void WireDialogs();
    void OnAppAbout();
    void OnEditSetUpFile();
    void OnServiceReport();
    // The log commands' states and the status bar's hint follow the list's live log.
    void ShowListLogState(bool running);
    // The idle prompt, or that the port has gone and the program waits for it.
    void ShowLineState(bool gone);

    SettingsStore& settings_;
    Prompter& prompter_;
    CCommSetup setup_;
    CSerialComm comm_;
    CPondixDoc document_;
    CPondixView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* idlePrompt_ = nullptr;
    QLabel* logHint_ = nullptr;
    std::map<int, QAction*> commands_;
};

} // namespace pondix
