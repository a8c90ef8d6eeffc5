#pragma once
// The simulator program's command line: which instruments at which addresses, the demo line, wire
// timing, and where to put a stable link to the device.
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
    std::string link;
    std::vector<int> waitForStart;
    std::vector<Entry> instruments;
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

} // namespace pondix::sim
