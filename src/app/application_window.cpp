#include "app/application_window.h"

#include "app/main_frame_window.h"
#include "app/overlay_settings.h"
#include "app/pondix_view.h"
#include "app/splash_window.h"
#include "comm/comm_setup.h"
#include "comm/line_queue.h"
#include "instrument/instr_to_view_record.h"
#include "platform/qt_line_thread.h"
#include "platform/qt_port_line.h"
#include "platform/qt_port_lister.h"
#include "platform/qt_prompter.h"
#include "platform/qt_settings_store.h"
#include "platform/steady_clock.h"
#include "resources/string_table.h"
#include "sim/bus.h"
#include "sim/bus_line.h"
#include "sim/families.h"
#include "upgrade/boot_loader_keys.h"
#include "widgets/progress_dialog.h"

#include <QCommandLineParser>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace pondix {
namespace {

constexpr int kTitleId = 129;
// A demonstration starts at the fastest rate. Its line takes the time its bytes would take at the
// rate the program sets on it, this one until then, so that the list polls as on a real line.
constexpr int kDemoBaudRate = 115200;

template <class T, class Real> T* OrReal(T* given, std::unique_ptr<T>& owned) {
    if (given)
        return given;
    owned = std::make_unique<Real>();
    return owned.get();
}

} // namespace

StartOptions ParseStartOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption noSplash(QStringLiteral("nosplash"));
    const QCommandLineOption demo(QStringLiteral("demo"));
    parser.addOption(noSplash);
    parser.addOption(demo);
    // Options of the windowing system have been taken out by the application object; anything
    // else unknown is ignored, as the shell's own parser does.
    parser.parse(arguments);
    StartOptions options;
    options.splash = !parser.isSet(noSplash);
    options.demo = parser.isSet(demo);
    return options;
}

DemoLine::DemoLine() : bus_(sim::MakeDemoBus()), line_(std::make_unique<sim::BusLine>(*bus_)) {
    line_->SetWireTiming(true);
    line_->SetRealTime(true);
    line_->SetRecordExchanges(false);
}

DemoLine::~DemoLine() = default;

SerialLine& DemoLine::Line() {
    return *line_;
}

void DemoLine::Vanish() {
    line_->SetPresent(false);
}

void DemoLine::Reappear() {
    line_->SetPresent(true);
}

CPondixApp::CPondixApp(AppOverrides overrides) : overrides_(overrides) {}

CPondixApp::~CPondixApp() {
    // The frame closes the port before the line, the simulated line and the settings go.
    frame_.reset();
    if (lineThread_ && !overrides_.line) {
        auto* line = static_cast<QtPortLine*>(line_.get());
        lineQueue_->Run([line] { line->Drop(); });
    }
    lineThread_.reset();
    lineQueue_.reset();
}

void CPondixApp::StartDemo(SettingsStore& userSettings) {
    demo_ = std::make_unique<DemoLine>();
    // The demonstration's settings start as the user's own, on the simulated line with its
    // instruments in the list; whatever is changed during the run is forgotten at its end.
    auto overlay = std::make_unique<OverlaySettings>(userSettings);
    overlay->SetText(kCommSection, kComPortValue, kSimulatedLineName);
    overlay->SetInt(kCommSection, kBaudValue, kDemoBaudRate);
    overlay->SetText(kCommSection, kParityValue, "N");
    overlay->SetInt(kCommSection, kAdditionalTimeoutValue, 0);
    // The simulated instruments' boot loaders take the demonstration keys.
    PutDemoBootLoaderKeys(*overlay);
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        const bool onBus =
            std::find(std::begin(DemoLine::kAddresses), std::end(DemoLine::kAddresses), address) !=
            std::end(DemoLine::kAddresses);
        overlay->SetInt(kInstrToViewSection, std::to_string(address), onBus ? 1 : 0);
    }
    demoSettings_ = std::move(overlay);
}

bool CPondixApp::InitInstance(const QStringList& arguments) {
    const StartOptions options = ParseStartOptions(arguments);
    CSplashWnd::EnableSplashScreen(options.splash);

    SettingsStore* settings =
        OrReal<SettingsStore, QtSettingsStore>(overrides_.settings, userSettings_);
    PortLister* ports = OrReal<PortLister, QtPortLister>(overrides_.ports, ports_);
    // The program's line is made when it is opened, on the thread that opens it: the line's own.
    SerialLine* line = OrReal<SerialLine, QtPortLine>(overrides_.line, line_);
    // The line works on a thread of its own, so that the event loop never waits for the wire.
    if (!overrides_.line || overrides_.lineThread) {
        lineQueue_ = std::make_unique<LineQueue>(&QtLineThread::DeliverToUserThread);
        LineQueue* queue = lineQueue_.get();
        lineThread_ =
            std::make_unique<QtLineThread>([queue] { queue->Serve(); }, [queue] { queue->Stop(); });
    }
    Clock* clock = OrReal<Clock, SteadyClock>(overrides_.clock, clock_);
    Prompter* prompter = overrides_.prompter;
    if (!prompter) {
        prompter_ = std::make_unique<QtPrompter>(&StartProgressDialog);
        prompter = prompter_.get();
    }

    std::vector<PortInfo> extraPorts;
    if (options.demo) {
        StartDemo(*settings);
        settings = demoSettings_.get();
        extraPorts.push_back({kSimulatedLineName, kSimulatedLineDescription});
        // The program's own line opens the simulated one by its name; a line a caller supplies
        // is used as it is.
        if (!overrides_.line)
            static_cast<QtPortLine*>(line)->ServeName(kSimulatedLineName, demo_->Line());
    }

    frame_ = std::make_unique<CMainFrame>(
        FrameServices{*settings, *ports, *line, *clock, *prompter, extraPorts, lineQueue_.get()});
    if (!frame_->OnCreate()) {
        frame_.reset();
        return false;
    }
    frame_->View()->OnInitialUpdate();
    frame_->setWindowTitle(QString::fromStdString(LoadString(kTitleId)));
    frame_->show();
    // The splash comes over the frame once the frame is up; it is painted with it.
    QTimer::singleShot(0, frame_.get(), [frame = frame_.get()] {
        CSplashWnd::ShowSplashScreen(frame, frame->Comm().GetClock());
    });
    return true;
}

} // namespace pondix
