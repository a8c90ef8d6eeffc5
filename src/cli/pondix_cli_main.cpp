// pondix-cli: read and write registers and coils, scan the line and list set-up files from a shell.
// The line parameters are the saved ones of the program unless options say otherwise for this run.
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "platform/qt_port_line.h"
#include "platform/qt_port_lister.h"
#include "platform/qt_settings_store.h"
#include "platform/steady_clock.h"

#include <QCoreApplication>

#include <clocale>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The serial port's notifiers want an application object; no event loop is run.
    QCoreApplication app(argc, argv);
    // Numbers on the command line and in files always use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    const std::vector<std::string> args(argv + 1, argv + argc);

    pondix::QtSettingsStore settings;
    pondix::QtPortLister ports;
    pondix::QtPortLine line;
    pondix::SteadyClock clock;
    pondix::StreamPrompter prompter(std::cerr);
    pondix::CliServices services{settings, ports, line, clock, prompter};
    // Questions are asked only of someone at a terminal.
    services.terminal = ::isatty(STDIN_FILENO) != 0 ? &std::cin : nullptr;
    services.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
    services.outIsTerminal = ::isatty(STDOUT_FILENO) != 0;
    return pondix::RunCli(args, services, std::cout, std::cerr);
}
