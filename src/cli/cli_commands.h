#pragma once
// pondix-cli's commands: read and write registers, force a coil, scan the line, list a set-up
// file. Results go to the output stream one a line; every failure is the system's own message,
// given through the prompter (which in the program writes to standard error and never asks), and
// ends the run with a status other than 0. Nothing of the line parameters is ever stored.
//
// A new command is one row of the command table in cli_commands.cpp and its run function.
#include "platform/clock.h"
#include "platform/port_lister.h"
#include "platform/prompter.h"
#include "platform/serial_line.h"
#include "platform/settings_store.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pondix {

// Exit statuses.
inline constexpr int kCliOk = 0;
inline constexpr int kCliFailed = 1; // the port, the line or the instrument failed
inline constexpr int kCliUsage = 2;  // the command line or a number on it was refused

struct CliServices {
    SettingsStore& settings; // read for the saved line parameters and keys, never written
    PortLister& ports;
    SerialLine& line;
    Clock& clock;
    Prompter& prompter;
    // The terminal that questions are asked on (standard input), nullptr without one.
    std::istream* terminal = nullptr;
    // Standard error is a terminal: a progress bar is drawn over itself there.
    bool errIsTerminal = false;
    // Standard output is a terminal: text from files is written with its control characters
    // made visible, so that a file cannot clear or retitle the terminal.
    bool outIsTerminal = false;
    // The program's version, for the service report.
    std::string programVersion{};
    // Lays an HTML page out and writes it as a PDF file (false when it cannot); empty where the
    // program has no layout engine, and the service report is then written without its PDF.
    std::function<bool(const std::string& html, const std::string& path)> writePdf{};
};

// Runs the command line (args without the program name) and returns the exit status. Help and
// results go to out; a misuse of the command line is explained on err.
int RunCli(const std::vector<std::string>& args, CliServices& services, std::ostream& out,
           std::ostream& err);

// Text for a terminal: every control character other than tab and line feed (escape sequences
// included) written as a visible escape, "\x1B" (C0 and DEL) or "\u009B" (C1).
std::string TerminalSafeText(std::string_view utf8);

// The general help, and the help of one command (empty for an unknown command).
std::string CliUsage();
std::string CliCommandHelp(const std::string& command);

} // namespace pondix
