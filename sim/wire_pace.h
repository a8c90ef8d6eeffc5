#pragma once
// How fast the bytes of a simulated line go over its wire. A line served on a pseudo-terminal may
// follow the baud rate that the program on the other side has set on the terminal, as a real line
// runs at the rate its port is set to.
#include <cstddef>
#include <cstdint>

namespace pondix::sim {

// The baud rate set on a terminal (either side of a pseudo-terminal); 0 when it holds none of the
// rates a line runs at, or the descriptor is not a terminal.
int TerminalBaudRate(int fd);
// Sets the rate of a terminal (both directions); false when it refuses or the rate is unknown.
bool SetTerminalBaudRate(int fd, int baudRate);

struct WirePace {
    // Above 0: bytes take their time on a line at this rate (11 bits a character); 0: no time.
    int baudRate = 0;
    // The rate the served terminal is set to instead, baudRate while it holds none.
    bool followTerminal = false;

    // The rate of the wire now, for a line served on fd.
    int RateOn(int fd) const;
};

} // namespace pondix::sim
