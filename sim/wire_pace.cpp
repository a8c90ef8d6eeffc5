/*
 * Converts between termios speed codes and baud rates through one table of ten rates, in both
 * directions, and lets a WirePace choose between its fixed rate and the rate set on the served
 * terminal.
 */
#include "sim/wire_pace.h"

#include <iterator>
#include <termios.h>

namespace pondix::sim {
namespace {

// Pairs a termios speed code with its rate in bits per second; rates outside kSpeeds are unknown
// to both functions.
struct Speed {
    speed_t code;
    int baudRate;
};
constexpr Speed kSpeeds[] = {
    {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
    {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
};

} // namespace

int TerminalBaudRate(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return 0;
    // Only the output speed is read. A terminal at B9600 gives 9600; one at B230400 matches no
    // entry and gives 0.
    const speed_t code = ::cfgetospeed(&settings);
    for (const Speed& speed : kSpeeds) {
        if (speed.code == code)
            return speed.baudRate;
    }
    return 0;
}

bool SetTerminalBaudRate(int fd, int baudRate) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    for (const Speed& speed : kSpeeds) {
        if (speed.baudRate == baudRate) {
            // Input and output get the same code; the && chain stops at the first refusal, so
            // tcsetattr is not reached when a cfset call fails.
            return ::cfsetispeed(&settings, speed.code) == 0 &&
                   ::cfsetospeed(&settings, speed.code) == 0 &&
                   ::tcsetattr(fd, TCSANOW, &settings) == 0;
        }
    }
    return false;
}

int WirePace::RateOn(int fd) const {
    if (!followTerminal)
        return baudRate;
    // 0, from a descriptor that is not a terminal or a rate outside the table, falls back to the
    // fixed baudRate.
    const int set = TerminalBaudRate(fd);
    return set > 0 ? set : baudRate;
}

} // namespace pondix::sim
