/*
 * Builds the main window and its commands over the comm object, which it owns together with the
 * port setup. BuildMenu registers one QAction per command id in commands_, and the tool bar and
 * the enabling of commands look actions up there by id. The port is opened in two steps:
 * BeginOpenPort in the constructor and OpenPort in OnCreate. The view's dialog callbacks are
 * filled in by WireDialogs, and UpdateCommands then enables only the commands whose callback is
 * set. Window geometry and tool-bar state are stored as base64 text in the settings on close and
 * restored in OnCreate.
 */
#include "app/main_frame_window.h"

#include "app/about_dialog.h"
#include "app/pondix_view.h"
#include "comm/text_arguments.h"
#include "files/setup_file.h"
#include "files/setup_file_edit_sheet.h"
#include "files/view_setup_files_dialog.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_html_pdf.h"
#include "platform/qt_owner.h"
#include "platform/qt_pictures.h"
#include "report/service_report.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "selection/instr_to_view_sheet.h"
#include "selection/select_addr_dialog.h"
#include "tester/comm_tester_dialog.h"
#include "traffic/traffic_window.h"
#include "upgrade/software_upgrade_dialog.h"
#include "widgets/procedure_dialog.h"
#include "windows/miv_instrument_window.h"
#include "windows/orv_instrument_window.h"
#include "windows/zun_instrument_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <ctime>

namespace pondix {
namespace {

// These ids are the keys of commands_ and the control ids given to the actions; the two list-log
// commands take the view's own control ids.
enum Command : int {
    kCmdCommParameters = 32771,
    kCmdInstrumentsToView = 32772,
    kCmdSelectInstrument = 32773,
    kCmdSetUpFiles = 32774,
    kCmdSoftwareUpgrade = 32782,
    kCmdCommTester = 32783,
    kCmdCommTraffic = 32790,
    kCmdServiceReport = 32799,
    kCmdEditSetUpFile = 32802,
    kCmdStartListLog = ctl::kStartListLog,
    kCmdStopListLog = ctl::kStopListLog,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdViewToolBar = 59392,
    kCmdViewStatusBar = 59393,
};
constexpr int kIdlePromptId = 57345;
constexpr int kTitleId = 129;
constexpr int kMenuId = 128;
constexpr int kToolBarId = 128;
constexpr int kAppIconId = 128;
constexpr int kCommTrafficTextId = 61001;
constexpr int kServiceReportTextId = 62501;   // "Service &report..."
constexpr int kServiceReportPromptId = 62533; // its prompt and tool tip
constexpr int kReportFolderTitleId = 62529;   // "Choose the folder for the service report"
constexpr int kReportWrittenId = 62527;       // "The service report has been written to %1."

// The tool bar's buttons in order; 0 is a separator.
constexpr int kToolBarButtons[] = {
    kCmdInstrumentsToView, kCmdCommParameters, kCmdSelectInstrument, kCmdSetUpFiles, 0, kCmdAbout};

// Loads a string-table entry by id as a QString.
QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

} // namespace

// Takes seven eighths of each side and offsets it by half of what is left. For 1920x1080 at (0,0):
// width 1680 and height 945; left is (1920-1680)/2 = 120 and top is (1080-945)/2 = 67, giving
// (120, 67, 1680, 945).
QRect InitialFrameGeometry(const QRect& available) {
    const int width = available.width() * 7 / 8;
    const int height = available.height() * 7 / 8;
    const int left = (width * 8 / 7 - width) / 2;
    const int top = (height * 8 / 7 - height) / 2;
    return {available.left() + left, available.top() + top, width, height};
}

CMainFrame::CMainFrame(FrameServices services, QWidget* parent)
    : QMainWindow(parent), settings_(services.settings), prompter_(services.prompter),
      setup_(services.settings, services.ports, services.extraPorts),
      comm_(setup_, services.line, services.clock, services.prompter) {
    // lineExecutor is the application's line queue, which is null when the line runs without a
    // thread of its own. It is set before the port begins to open.
    comm_.SetLineExecutor(services.lineExecutor);
    // The port opens on the line's thread while the window is built; OnCreate takes the outcome.
    comm_.BeginOpenPort();
    setWindowTitle(Text(kTitleId));
    // Without a primary screen the window keeps Qt's default geometry.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(InitialFrameGeometry(screen->availableGeometry()));
    setWindowIcon(PictureIcon(kAppIconId));
    // The menu is built before view_ exists. Its lambdas read view_ only when a command fires, so
    // this order works. BuildStatusBar calls view_ directly and therefore waits for OnCreate.
    BuildMenu();
    view_ = new CPondixView(comm_, settings_, this);
    setCentralWidget(view_);
    connect(view_, &CPondixView::ListLogChanged, this, &CMainFrame::ShowListLogState);
    connect(view_, &CPondixView::LineGoneChanged, this, &CMainFrame::ShowLineState);
    WireDialogs();
    // Must follow WireDialogs, because it enables commands by which callbacks are set.
    UpdateCommands();
    // logHint_ is still null here, so only the start and stop commands are set: start enabled,
    // stop disabled.
    ShowListLogState(false);
}

CMainFrame::~CMainFrame() {
    // The traffic window listens to the master and the list polls through it: both go first.
    delete findChild<CTrafficWindow*>();
    delete view_;
    view_ = nullptr;
    // The port is closed only after every user of comm_ shown here has been deleted.
    comm_.ClosePort();
}

// The tool bar needs the commands BuildMenu registered, and the stored state is restored after it
// so the state has a tool bar to apply to. This returns true in every case.
bool CMainFrame::OnCreate() {
    BuildToolBar();
    BuildStatusBar();
    RestoreWindowState();
    comm_.OpenPort(ToOwnerHandle(this));
    return true;
}

namespace {
constexpr const char* kWindowSection = "Window";
constexpr const char* kGeometryKey = "Geometry";
constexpr const char* kStateKey = "State";
constexpr const char* kSearchSection = "Search";
constexpr const char* kSearchFirstKey = "First";
constexpr const char* kSearchLastKey = "Last";

// A missing key reads as "", which decodes to an empty array, and the caller then restores
// nothing.
QByteArray StoredBytes(SettingsStore& settings, const char* name) {
    return QByteArray::fromBase64(
        QByteArray::fromStdString(settings.GetText(kWindowSection, name, "")));
}
} // namespace

void CMainFrame::RestoreWindowState() {
    // A stored geometry that no longer fits a screen is moved onto one by Qt.
    const QByteArray geometry = StoredBytes(settings_, kGeometryKey);
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = StoredBytes(settings_, kStateKey);
    if (!state.isEmpty())
        restoreState(state);
}

// The geometry and state are stored on every close event, before the base class handles it.
void CMainFrame::closeEvent(QCloseEvent* event) {
    settings_.SetText(kWindowSection, kGeometryKey, saveGeometry().toBase64().toStdString());
    settings_.SetText(kWindowSection, kStateKey, saveState().toBase64().toStdString());
    if (view_ != nullptr)
        view_->SaveLayout();
    QMainWindow::closeEvent(event);
}

// With promptId 0 the command's own id selects its string. "Edit a file\nEdit" gives the status
// tip "Edit a file" and the tool tip "Edit". An empty string sets neither. A null menu still
// registers the action, and a repeated id replaces the earlier entry.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, int promptId) {
    auto* action = new QAction(text, this);
    SetControlId(action, id);
    // The command's string holds its status-bar prompt, then after a line break its tool tip.
    const QString prompt = Text(promptId != 0 ? promptId : id);
    if (!prompt.isEmpty()) {
        const QStringList parts = prompt.split(QLatin1Char('\n'));
        action->setStatusTip(parts.value(0));
        if (parts.size() > 1)
            action->setToolTip(parts.value(1));
    }
    if (menu)
        menu->addAction(action);
    commands_[id] = action;
    return action;
}

// Returns null for an id that was never registered.
QAction* CMainFrame::Command(int id) const {
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenu() {
    QMenuBar* bar = menuBar();
    SetControlId(bar, kMenuId);

    QMenu* file = bar->addMenu(tr("&File"));
    connect(AddCommand(file, kCmdEditSetUpFile, Text(str::kEditSetUpFileCommand),
                       str::kEditSetUpFilePrompt),
            &QAction::triggered, this, &CMainFrame::OnEditSetUpFile);
    connect(AddCommand(file, kCmdServiceReport, Text(kServiceReportTextId), kServiceReportPromptId),
            &QAction::triggered, this, &CMainFrame::OnServiceReport);
    file->addSeparator();
    // Exit closes the window, so closeEvent still stores the window state.
    connect(AddCommand(file, kCmdExit, tr("E&xit")), &QAction::triggered, this, &QWidget::close);

    QMenu* view = bar->addMenu(tr("&View"));
    // Both bar commands start checked, matching bars that are shown.
    QAction* toolBarCommand = AddCommand(view, kCmdViewToolBar, tr("&Toolbar"));
    toolBarCommand->setCheckable(true);
    toolBarCommand->setChecked(true);
    QAction* statusBarCommand = AddCommand(view, kCmdViewStatusBar, tr("&Status Bar"));
    statusBarCommand->setCheckable(true);
    statusBarCommand->setChecked(true);
    view->addSeparator();
    // Triggered connections for the view's commands are made at the end, once all menus exist.
    QAction* instruments = AddCommand(view, kCmdInstrumentsToView, tr("&Instruments...."));
    connect(AddCommand(view, kCmdCommTraffic, Text(kCommTrafficTextId)), &QAction::triggered, this,
            [this] { CTrafficWindow::Open(comm_, this); });
    view->addSeparator();
    QAction* startLog =
        AddCommand(view, kCmdStartListLog, Text(str::kStartListLog), str::kStartListLogPrompt);
    // Start is checkable so it can show the running log; stop is a plain command.
    startLog->setCheckable(true);
    QAction* stopLog =
        AddCommand(view, kCmdStopListLog, Text(str::kStopListLog), str::kStopListLogPrompt);

    QMenu* options = bar->addMenu(tr("&Options"));
    QAction* commParameters =
        AddCommand(options, kCmdCommParameters, tr("&Communication parameters"));

    QMenu* instrument = bar->addMenu(tr("&Instrument"));
    QAction* select = AddCommand(instrument, kCmdSelectInstrument, tr("Select &instrument..."));
    QAction* setUpFiles = AddCommand(instrument, kCmdSetUpFiles, tr("&Set-up files"));
    instrument->addSeparator();
    QAction* tester = AddCommand(instrument, kCmdCommTester, tr("&Communication tester"));
    QAction* upgrade =
        AddCommand(instrument, kCmdSoftwareUpgrade, tr("Instrument software &upgrade"));

    QMenu* help = bar->addMenu(tr("&Help"));
    connect(AddCommand(help, kCmdAbout, tr("&About Pondix...")), &QAction::triggered, this,
            &CMainFrame::OnAppAbout);

    // toolBar_ is null until OnCreate, so a toggle before then changes nothing.
    connect(toolBarCommand, &QAction::toggled, this, [this](bool on) {
        if (toolBar_)
            toolBar_->setVisible(on);
    });
    connect(statusBarCommand, &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    connect(instruments, &QAction::triggered, this, [this] { view_->OnChooseInstruments(); });
    connect(commParameters, &QAction::triggered, this, [this] { view_->OnCommParameters(); });
    connect(select, &QAction::triggered, this, [this] { view_->OnSelectInstrument(); });
    connect(setUpFiles, &QAction::triggered, this, [this] { view_->OnSetUpFiles(); });
    connect(tester, &QAction::triggered, this, [this] { view_->OnCommTester(); });
    connect(upgrade, &QAction::triggered, this, [this] { view_->OnSoftwareUpgrade(); });
    // A checkable command checks itself when triggered: its check follows the log alone.
    connect(startLog, &QAction::triggered, this, [this] {
        view_->OnStartListLog();
        ShowListLogState(view_->ListLogRunning());
    });
    connect(stopLog, &QAction::triggered, this, [this] { view_->OnStopListLog(); });
}

// Cancelling the file choice does nothing. The sheet's result is discarded.
void CMainFrame::OnEditSetUpFile() {
    FileChoice choice;
    choice.filter = LoadString(kAllSetUpFilesFilterId);
    std::string path;
    if (prompter_.ChooseFile(ToOwnerHandle(this), choice, path))
        (void)EditSetUpFileInSheet(comm_, path, this);
}

void CMainFrame::OnServiceReport() {
    // A cancelled folder choice returns an empty string, and no report runs.
    const QString folder = QFileDialog::getExistingDirectory(this, Text(kReportFolderTitleId));
    if (!folder.isEmpty())
        RunServiceReport(folder.toStdString());
}

void CMainFrame::RunServiceReport(const std::string& folder) {
    ServiceReportInput input;
    input.folder = folder;
    const InstrRecords& records = view_->Records();
    // records is indexed by address itself, so it must hold entries up to kLastAddress. Only
    // addresses marked selected go into the report.
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        if (records[static_cast<std::size_t>(address)].selected != 0)
            input.addresses.push_back(address);
    }
    input.programVersion = QCoreApplication::applicationVersion().toStdString();
    input.time = std::time(nullptr);
    input.writePdf = WriteHtmlAsPdf;
    auto procedure = std::make_unique<CServiceReport>(comm_, std::move(input));
    // The path is read before the procedure is moved into the dialog.
    const std::string htmlPath = procedure->HtmlPath();
    CProcedureDialog dialog(std::move(procedure), this);
    dialog.exec();
    // The message appears only when the procedure ended Done or Stopped.
    if (dialog.End() == ProcedureEnd::Done || dialog.End() == ProcedureEnd::Stopped)
        prompter_.Ask({ToOwnerHandle(this), LoadStringWith(kReportWrittenId, {htmlPath}),
                       PromptIcon::Information, PromptButtons::Ok, PromptCaption::PlatformDefault});
}

void CMainFrame::BuildToolBar() {
    toolBar_ = new QToolBar(this);
    SetControlId(toolBar_, kToolBarId);
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setIconSize(QSize(16, 15));
    // The tool bar's own toggle is hidden, leaving the View menu command as its only switch.
    toolBar_->toggleViewAction()->setVisible(false);
    // Every nonzero id must already be in commands_, which BuildMenu filled before OnCreate runs.
    for (const int id : kToolBarButtons) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = Command(id);
        action->setIcon(ToolBarIcon(id));
        toolBar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // Changes while the frame itself is hidden are ignored, so the command's check follows the
    // user's choice and not the frame's own hiding and showing.
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this](bool visible) {
        if (!isVisible())
            return;
        if (QAction* command = Command(kCmdViewToolBar))
            command->setChecked(visible);
    });
}

void CMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    // The idle prompt sits under the status-bar prompts of the commands: a prompt covers it while
    // a menu item is hovered and it comes back when the prompt goes.
    idlePrompt_ = new QLabel(Text(kIdlePromptId), bar);
    // Stretch 1 lets the prompt take the free width, leaving the log hint at the right.
    bar->addWidget(idlePrompt_, 1);
    logHint_ = new QLabel(bar);
    bar->addPermanentWidget(logHint_);
    // logHint_ now exists, so the hint is shown for the log's real state.
    ShowListLogState(view_->ListLogRunning());
}

// idlePrompt_ is null until OnCreate, so line changes before then show nothing.
void CMainFrame::ShowLineState(bool gone) {
    if (idlePrompt_ == nullptr)
        return;
    idlePrompt_->setText(
        gone ? QString::fromStdString(LoadStringWith(str::kPortGone, {setup_.PortName()}))
             : Text(kIdlePromptId));
}

// While the log runs, start is checked and disabled and stop is enabled. The hint carries the
// log's path and is hidden when the log is not running.
void CMainFrame::ShowListLogState(bool running) {
    if (QAction* start = Command(kCmdStartListLog)) {
        start->setChecked(running);
        start->setEnabled(!running);
    }
    if (QAction* stop = Command(kCmdStopListLog))
        stop->setEnabled(running);
    if (logHint_ != nullptr) {
        logHint_->setText(running ? QString::fromStdString(LoadStringWith(str::kLiveLogRunning,
                                                                          {view_->ListLogPath()}))
                                  : QString());
        logHint_->setVisible(running);
    }
}

void CMainFrame::WireDialogs() {
    ViewDialogs& dialogs = view_->Dialogs();
    // Each command's dialog is wired here as it is built; a command without one stays disabled,
    // a family without its window opens nothing:
    //   dialogs.mivWindow          the MIV instrument window
    dialogs.chooseInstruments = [this](QWidget* parent, InstrRecords& records) {
        CInstrToViewPropSheet sheet(comm_, parent);
        sheet.Records() = records;
        CInstrToViewSelection& selection = sheet.Selection();
        // With nothing stored, the search covers the whole range from kFirstAddress to
        // kLastAddress.
        selection.searchFirst = settings_.GetInt(kSearchSection, kSearchFirstKey, kFirstAddress);
        selection.searchLast = settings_.GetInt(kSearchSection, kSearchLastKey, kLastAddress);
        const int result = sheet.exec();
        // The search range is kept however the sheet closes.
        settings_.SetInt(kSearchSection, kSearchFirstKey, selection.searchFirst);
        settings_.SetInt(kSearchSection, kSearchLastKey, selection.searchLast);
        // A sheet closed without acceptance leaves the caller's records untouched.
        if (result != QDialog::Accepted)
            return false;
        records = sheet.Records();
        return true;
    };
    dialogs.selectAddress = [this](QWidget* parent, int& address, int& typeIndex) {
        CSelectAddrDialog dialog(comm_, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        address = dialog.Address();
        typeIndex = dialog.TypeIndex();
        return true;
    };
    dialogs.setUpFiles = [this](QWidget* parent) {
        CViewSetUpFiles viewer(parent, prompter_, &comm_);
        viewer.exec();
    };
    dialogs.commTester = [this](QWidget* parent) {
        CCommTesterDialog tester(comm_, parent);
        tester.exec();
    };
    dialogs.softwareUpgrade = [this](QWidget* parent) {
        CSoftwareUpgradeDialog upgrade(comm_, settings_, parent);
        upgrade.exec();
    };
    // Only this family's window takes typeIndex; the MIV and ZUN windows ignore it.
    dialogs.orvWindow = [this](QWidget* parent, int address, int typeIndex) {
        COrvInstrument window(comm_, parent);
        window.SetAddress(address);
        window.SetTypeIndex(typeIndex);
        window.exec();
    };
    dialogs.mivWindow = [this](QWidget* parent, int address, int /*typeIndex*/) {
        CMivInstrument window(comm_, parent);
        window.SetAddress(address);
        window.exec();
    };
    dialogs.zunWindow = [this](QWidget* parent, int address, int /*typeIndex*/) {
        CZunInstrument window(comm_, parent);
        window.SetAddress(address);
        window.exec();
    };
}

// Only these five commands depend on a callback. The other commands keep the enabled state they
// were built with.
void CMainFrame::UpdateCommands() {
    const ViewDialogs& dialogs = view_->Dialogs();
    const std::pair<int, bool> wired[] = {
        {kCmdInstrumentsToView, static_cast<bool>(dialogs.chooseInstruments)},
        {kCmdSelectInstrument, static_cast<bool>(dialogs.selectAddress)},
        {kCmdSetUpFiles, static_cast<bool>(dialogs.setUpFiles)},
        {kCmdCommTester, static_cast<bool>(dialogs.commTester)},
        {kCmdSoftwareUpgrade, static_cast<bool>(dialogs.softwareUpgrade)},
    };
    for (const auto& [id, on] : wired)
        Command(id)->setEnabled(on);
}

// The version shown is the application version, the dialog's default.
void CMainFrame::OnAppAbout() {
    CAboutDlg about(this);
    about.exec();
}

} // namespace pondix
