// pondix-cli: read and write registers and coils, scan the line and list set-up files from a shell.
// The line parameters are the saved ones of the program unless options say otherwise for this run.
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "platform/qt_html_pdf.h"
#include "platform/qt_port_line.h"
#include "platform/qt_port_lister.h"
#include "platform/qt_settings_store.h"
#include "platform/steady_clock.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <clocale>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The serial port's notifiers want an application object; no event loop is run. The service
    // report lays its PDF out with Qt's text layout, which needs the graphical application: on the
    // offscreen platform where there is no display to show nothing on.
    const bool report = pondix::ParseCliArguments(args).invocation.command == "report";
    if (report && std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::unique_ptr<QCoreApplication> app =
        report ? std::make_unique<QGuiApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    // Numbers on the command line and in files always use a decimal point.
    std::setlocale(LC_NUMERIC, "C");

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
    services.programVersion = PONDIX_VERSION;
    if (report)
        services.writePdf = pondix::WriteHtmlAsPdf;
    return pondix::RunCli(args, services, std::cout, std::cerr);
}
