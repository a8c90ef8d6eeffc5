#pragma once
// The application: reads the command line, creates the main frame over the real serial line,
// settings, port list, clock and message boxes, and with --demo over a simulated line of
// instruments served inside the program.
#include "platform/port_lister.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace pondix {

namespace sim {
class Bus;
class BusLine;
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

// The port name and description the port list shows for the simulated line.
inline constexpr const char* kSimulatedLineName = "demo";
inline constexpr const char* kSimulatedLineDescription = "Pondix simulated line";

// The simulated line of a demonstration: the demo bus of instruments behind a line of its own,
// which the program opens by the port name kSimulatedLineName. A reply is handed over when its
// bytes would have come at the rate the program sets on the line (115200 until then), on the
// line's own thread: no device and no thread of the simulator's between.
class DemoLine {
public:
    DemoLine();
    ~DemoLine();
    DemoLine(const DemoLine&) = delete;
    DemoLine& operator=(const DemoLine&) = delete;

    sim::Bus& GetBus() { return *bus_; }
    SerialLine& Line();
    // The line goes away as an adapter pulled out, and comes back (from any thread).
    void Vanish();
    void Reappear();

    // The addresses of the demo bus, which a demonstration watches.
    static constexpr int kAddresses[] = {1, 2, 3, 4, 5, 10};

private:
    std::unique_ptr<sim::Bus> bus_;
    std::unique_ptr<sim::BusLine> line_;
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

    // Start-up; false when the frame cannot be created. The main window is shown on success.
    bool InitInstance(const QStringList& arguments);

    CMainFrame* MainFrame() const { return frame_.get(); }
    // The simulated line, for scenario control; nullptr without --demo.
    DemoLine* Demo() const { return demo_.get(); }

private:
    void StartDemo(SettingsStore& userSettings);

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
