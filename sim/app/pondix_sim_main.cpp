// pondix-sim: simulated instruments on a pseudo-terminal or a TCP port, for training,
// demonstrations and trying a set-up safely. The first line on standard output is the device
// path or the port name to open.
#include "sim/app/sim_setup_loader.h"
#include "sim/command_line.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "sim/tcp_host.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace pondix::sim;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const SimCommandLineResult parsed = ParseSimCommandLine(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "pondix-sim: %s\nTry 'pondix-sim --help'.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.line.help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.line.imagePath.empty()) {
        std::string description;
        std::string error;
        if (!WriteDemoProgramImage(parsed.line, description, error)) {
            std::fprintf(stderr, "pondix-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("pondix-sim: wrote %s\n", description.c_str());
        return 0;
    }

    // The stop signals are taken by sigwait below; blocked before the server thread starts, they
    // stay blocked there too.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Bus bus;
    BuildBus(parsed.line, bus);
    for (const auto& load : parsed.line.setUpFiles) {
        const auto instrument = bus.Get<StandardInstrument>(load.address);
        const std::string refusal =
            instrument ? LoadSetUpFile(*instrument, load.path) : std::string("no instrument");
        if (!refusal.empty()) {
            std::fprintf(stderr, "pondix-sim: %s: %s\n", load.path.c_str(), refusal.c_str());
            return 1;
        }
    }
    // The line is served on a TCP port or on a pseudo-terminal; the first line on standard output
    // is what a master opens.
    std::unique_ptr<TcpHost> tcpHost;
    std::unique_ptr<PtyHost> ptyHost;
    std::string error;
    std::string opened;
    if (parsed.line.tcpPort >= 0) {
        TcpHost::Options options;
        options.wireBaud = parsed.line.baud;
        options.echo = parsed.line.echo;
        options.modbusTcp = parsed.line.modbusTcp;
        options.port = parsed.line.tcpPort;
        if (!parsed.line.bindAddress.empty())
            options.bindAddress = parsed.line.bindAddress;
        tcpHost = std::make_unique<TcpHost>(bus, options);
        if (!tcpHost->Start(error)) {
            std::fprintf(stderr, "pondix-sim: cannot listen on the TCP port: %s\n", error.c_str());
            return 1;
        }
        opened = tcpHost->PortName();
    } else {
        PtyHost::Options options;
        options.wireBaud = parsed.line.baud;
        options.hearOnlyAtWireBaud = parsed.line.baud > 0;
        options.linkPath = parsed.line.link;
        options.echo = parsed.line.echo;
        ptyHost = std::make_unique<PtyHost>(bus, options);
        if (!ptyHost->Start(error)) {
            std::fprintf(stderr, "pondix-sim: cannot create the pseudo-terminal: %s\n",
                         error.c_str());
            return 1;
        }
        opened = ptyHost->DevicePath();
    }
    std::printf("%s\n", opened.c_str());
    std::fflush(stdout);
    for (const int address : bus.Addresses()) {
        const auto instrument = bus.Get<StandardInstrument>(address);
        std::fprintf(stderr, "pondix-sim: %s at address %d\n", instrument->Profile().name, address);
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (tcpHost)
        tcpHost->Stop();
    if (ptyHost)
        ptyHost->Stop();
    return 0;
}
