#pragma once
// The application: reads the command line, creates the main frame over the real serial line,
// settings, port list, clock and message boxes, and with --demo over a simulated line of
// instruments served on a pseudo-terminal.
#include "platform/port_lister.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace pondix {

namespace sim {
class Bus;
class PtyHost;
} // namespace sim

class CMainFrame;
class Clock;
class LineQueue;
class QtLineThread;
class Prompter;
class SerialLine;
class SettingsStore;

struct StartOptions {
    bool splash = true; // --nosplash turns the splash off
    bool demo = false;  // --demo: the simulated line
};
StartOptions ParseStartOptions(const QStringList& arguments);

// The path and description the port list shows for the simulated line.
inline constexpr const char* kSimulatedLineDescription = "Pondix simulated line";

// The simulated line of a demonstration: the demo bus of instruments, served on a pseudo-terminal
// so that the program reaches it through the same serial layer as a real port.
class DemoLine {
public:
    DemoLine();
    ~DemoLine();
    DemoLine(const DemoLine&) = delete;
    DemoLine& operator=(const DemoLine&) = delete;

    // Starts serving; false and the reason when no pseudo-terminal can be made.
    bool Start(std::string& error);
    std::string DevicePath() const;
    sim::Bus& GetBus() { return *bus_; }
    // The pseudo-terminal host (to take the line away and give it back); nullptr before Start.
    sim::PtyHost* Host() { return host_.get(); }

    // The addresses of the demo bus, which a demonstration watches.
    static constexpr int kAddresses[] = {1, 2, 3, 4, 5, 10};

private:
    std::unique_ptr<sim::Bus> bus_;
    std::unique_ptr<sim::PtyHost> host_;
};

// Parts of the outside world a caller supplies instead of the real ones (tests); what is left
// null is the real thing.
struct AppOverrides {
    SettingsStore* settings = nullptr;
    PortLister* ports = nullptr;
    SerialLine* line = nullptr;
    Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    // The line worked on a thread of its own even when it is supplied (it must not be a Qt
    // object); the real line always is.
    bool lineThread = false;
};

class CPondixApp {
public:
    explicit CPondixApp(AppOverrides overrides = {});
    ~CPondixApp();
    CPondixApp(const CPondixApp&) = delete;
    CPondixApp& operator=(const CPondixApp&) = delete;

    // Start-up; false when it fails (the simulated line cannot be started, or the frame cannot be
    // created). The main window is shown on success.
    bool InitInstance(const QStringList& arguments);

    CMainFrame* MainFrame() const { return frame_.get(); }
    // The device of the simulated line, empty without --demo.
    std::string SimulatedLinePath() const;
    // The simulated line, for scenario control; nullptr without --demo.
    DemoLine* Demo() const { return demo_.get(); }

private:
    bool StartDemo(SettingsStore& userSettings, std::string& error);

    AppOverrides overrides_;
    std::unique_ptr<SettingsStore> userSettings_;
    std::unique_ptr<SettingsStore> demoSettings_;
    std::unique_ptr<PortLister> ports_;
    std::unique_ptr<SerialLine> line_;
    // After the line: the port goes back to this thread before the line thread ends.
    std::unique_ptr<LineQueue> lineQueue_;
    std::unique_ptr<QtLineThread> lineThread_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Prompter> prompter_;
    std::unique_ptr<DemoLine> demo_;
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace pondix
