#pragma once
// The simulator program's command line: which instruments at which addresses, the demo line, wire
// timing, where to put a stable link to the device, or the TCP port to serve the line on.
#include "sim/bus.h"

#include <string>
#include <vector>

namespace pondix::sim {

struct SimCommandLine {
    struct Entry {
        std::string type; // a TypeProfile key
        int address = 0;
    };
    bool help = false;
    bool demo = false;
    int baud = 0; // 0: no wire timing
    bool echo = false;
    std::string link;
    // --tcp PORT: serve the line on a TCP port as a serial device server does (0: any free
    // port), instead of on a pseudo-terminal; -1 when not asked for.
    int tcpPort = -1;
    // --mbtcp PORT: the same, served as a Modbus TCP gateway serves its line (tcpPort holds the
    // port).
    bool modbusTcp = false;
    std::string bindAddress; // --bind ADDRESS, for --tcp; empty for the default
    std::vector<int> waitForStart;
    // --setup FILE or --setup ADDR=FILE: the set-up file loaded into the instrument (address 0:
    // the only instrument of the command line).
    struct SetUpLoad {
        int address = 0;
        std::string path;
    };
    std::vector<SetUpLoad> setUpFiles;
    // --load ADDR:SECONDS:MASS: the scale at ADDR gets the load MASS (in its unit) at SECONDS
    // after the first request, settling within --settle MS.
    struct Load {
        int address = 0;
        double seconds = 0.0;
        double mass = 0.0;
    };
    std::vector<Load> loads;
    int settleMs = 2000;
    std::vector<Entry> instruments;
    // --make-image TYPE FILE: write a program image instead of serving a line.
    std::string imageType;
    std::string imagePath;
    std::string programName; // empty: the type's next program
};

struct SimCommandLineResult {
    bool ok = false;
    SimCommandLine line;
    std::string error; // a sentence for the user when not ok
};

// args without the program name.
SimCommandLineResult ParseSimCommandLine(const std::vector<std::string>& args);
std::string SimUsage();

// Puts the instruments of the command line on the bus.
void BuildBus(const SimCommandLine& line, Bus& bus);

// The program image --make-image writes: the type's application program under the name (empty:
// the type's program with its number one higher), 24 KB from 0x10000 in erase blocks of 8 KB,
// which the type's simulated instruments take.
Bytes MakeDemoProgramImage(const std::string& type, const std::string& programName);
// Writes it to the path; false with the reason when it cannot be written.
bool WriteDemoProgramImage(const SimCommandLine& line, std::string& description,
                           std::string& error);

} // namespace pondix::sim
