/*
 * Tests how CCommSetup turns the stored comm section into a line choice and writes it back, and
 * the helpers it relies on: natural ordering of port names and the parsing and messages for
 * network port names. Each CCommSetup is built after the settings are written, because
 * construction reads them; Load reads them again after SetExtraPorts. The fixed port lister counts
 * its walks, so tests can check when the machine's serial ports are enumerated. On non-Windows
 * builds a pseudo-terminal and a plain file stand in for a device that no enumeration lists and
 * for a path that is no device.
 */
#include "comm/comm_setup.h"
#include "comm/port_access.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "platform/network_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace pondix {
namespace {

// Keeps only the shown text of each entry, so a whole port list can be compared with one vector of
// strings.
std::vector<std::string> Displays(const std::vector<PortEntry>& list) {
    std::vector<std::string> lines;
    for (const auto& e : list)
        lines.push_back(e.display);
    return lines;
}

// Keeps only the names; the "NONE" entry has an empty name.
std::vector<std::string> Names(const std::vector<PortEntry>& list) {
    std::vector<std::string> names;
    for (const auto& e : list)
        names.push_back(e.name);
    return names;
}

// Only the in-memory settings and the port lister are shared; each test builds its own CCommSetup
// from them.
class CommSetupTest : public ::testing::Test {
protected:
    test::MemorySettings settings;
    test::FixedPortLister ports;
};

// Rates outside the accepted set, including zero and negative values, read as 9600, and Store
// writes the effective rate rather than the stored one; for example, 14400 is read as 9600 and
// 9600 is stored.
TEST_F(CommSetupTest, StoredBaudRateOutsideTheTenRatesReadsAs9600AndIsWrittenBackSo) {
    const struct {
        int stored;
        int rate;
    } cases[] = {{14400, 9600}, {0, 9600},      {-300, 9600},
                 {300, 300},    {19200, 19200}, {115200, 115200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.SetInt(kCommSection, kBaudValue, c.stored);
        CCommSetup setup(settings, ports);
        EXPECT_EQ(setup.BaudRate(), c.rate);
        setup.Store();
        EXPECT_EQ(settings.GetInt(kCommSection, kBaudValue, -1), c.rate);
    }
}

// Only an upper-case first letter E or O counts: "Even" gives 'E', but "e" and "X" give 'N'. Store
// writes that single letter back, so "Even" is replaced by "E".
TEST_F(CommSetupTest, ParityIsItsFirstLetterElseNoneWrittenBackAsN) {
    const struct {
        const char* stored;
        char letter;
    } cases[] = {{"", 'N'}, {"X", 'N'}, {"E", 'E'}, {"O", 'O'}, {"Even", 'E'}, {"e", 'N'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.SetText(kCommSection, kParityValue, c.stored);
        CCommSetup setup(settings, ports);
        EXPECT_EQ(setup.ParityLetter(), c.letter);
        setup.Store();
        EXPECT_EQ(settings.GetText(kCommSection, kParityValue, "?"), std::string(1, c.letter));
    }
}

// Values are clamped rather than refused: 1001 reads as 1000 and -5 as 0.
TEST_F(CommSetupTest, AdditionalTimeoutIsKeptWithinZeroTo1000) {
    const struct {
        int stored;
        unsigned ms;
    } cases[] = {{0, 0}, {250, 250}, {1000, 1000}, {1001, 1000}, {-5, 0}};
    for (const auto& c : cases) {
        settings.SetInt(kCommSection, kAdditionalTimeoutValue, c.stored);
        EXPECT_EQ(CCommSetup(settings, ports).AdditionalTimeoutMs(), c.ms) << c.stored;
    }
}

// Runs of digits compare by value, so COM3 sorts before COM10. Letters compare as characters:
// ttyS9 sorts before ttyUSB0 because 'S' < 'U'. A name that is a prefix of another comes first,
// and of two equal values, "02" sorts before "2".
TEST(NaturalOrder, DigitRunsCompareAsNumbers) {
    const struct {
        const char* a;
        const char* b;
    } ascending[] = {
        {"COM1", "COM3"},
        {"COM3", "COM10"},
        {"/dev/ttyS2", "/dev/ttyS10"},
        {"/dev/ttyS9", "/dev/ttyUSB0"},
        {"/dev/ttyUSB2", "/dev/ttyUSB10"},
        {"ttyS", "ttyS0"},
        {"ttyS02", "ttyS2"},
        {"a2b3", "a2b10"},
    };
    for (const auto& c : ascending) {
        EXPECT_TRUE(NaturalLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(NaturalLess(c.b, c.a)) << c.b << " < " << c.a;
    }
    EXPECT_FALSE(NaturalLess("COM3", "COM3"));
}

// "NONE" always heads the list, with an empty name. A description is added in parentheses after
// the name, and ports follow in natural order, not in the order the lister gave them.
TEST_F(CommSetupTest, PortListHasNoneFirstThenPortsInNaturalOrder) {
    ports.SetPorts({{"COM10", "USB Serial Port"},
                    {"COM3", "Communications Port"},
                    {"COM1", "Communications Port"}});
    CCommSetup setup(settings, ports);
    EXPECT_EQ(Displays(setup.BuildPortList()),
              (std::vector<std::string>{"NONE", "COM1 (Communications Port)",
                                        "COM3 (Communications Port)", "COM10 (USB Serial Port)"}));
    EXPECT_EQ(Names(setup.BuildPortList()),
              (std::vector<std::string>{"", "COM1", "COM3", "COM10"}));

    // With no ports at all the list still holds the "NONE" entry.
    ports.SetPorts({});
    EXPECT_EQ(Displays(setup.BuildPortList()), std::vector<std::string>{"NONE"});
}

#ifndef _WIN32
using StoredValues = std::map<std::string, test::MemorySettings::Value>;

// Builds the key MemorySettings uses for a value of the comm section, so Values() can be compared
// with a map.
std::string Key(const char* value) {
    return test::MemorySettings::Key(kCommSection, value);
}

// A pseudo-terminal: a serial device that no enumeration lists.
class PseudoTerminal {
public:
    // Opens the master side of a new pseudo-terminal. The slave path is recorded only when
    // granting and unlocking succeed; otherwise Path stays empty, which the test checks before
    // using it.
    PseudoTerminal() {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0)
            path_ = ptsname(fd_);
    }
    // Closing the master fd also ends the pseudo-terminal.
    ~PseudoTerminal() {
        if (fd_ >= 0)
            close(fd_);
    }
    // Copying is deleted because two copies would close the same descriptor.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// With nothing stored, the defaults are 9600 baud, parity N, no extra timeout and no echo. The
// port is the first in natural order, /dev/ttyS2 ahead of /dev/ttyS10 and /dev/ttyUSB0, found with
// a single walk. Ports with an empty description are shown by name alone.
TEST_F(CommSetupTest, EmptySettingsGiveDefaultsAndTheFirstPortOfTheMachine) {
    ports.SetPorts(
        {{"/dev/ttyUSB0", "USB-Serial Controller"}, {"/dev/ttyS10", ""}, {"/dev/ttyS2", ""}});
    CCommSetup setup(settings, ports);
    EXPECT_EQ(setup.BaudRate(), 9600);
    EXPECT_EQ(setup.BaudChoice(), kDefaultBaudChoice);
    EXPECT_EQ(setup.ParityLetter(), 'N');
    EXPECT_EQ(setup.PortName(), "/dev/ttyS2");
    EXPECT_EQ(ports.Walks(), 1);
    EXPECT_EQ(setup.AdditionalTimeoutMs(), 0U);
    EXPECT_FALSE(setup.AdapterEchoes());
    EXPECT_EQ(Displays(setup.BuildPortList()),
              (std::vector<std::string>{"NONE", "/dev/ttyS2", "/dev/ttyS10",
                                        "/dev/ttyUSB0 (USB-Serial Controller)"}));

    ports.SetPorts({});
    // No ports on the machine and nothing stored leaves the port name empty.
    EXPECT_EQ(CCommSetup(settings, ports).PortName(), "");
}

TEST_F(CommSetupTest, StoredPortIsKeptOnlyWhenPresentOrATypedDevice) {
    ports.SetPorts({{"/dev/ttyUSB0", "FT232R USB UART"}});
    const PseudoTerminal pty;
    ASSERT_FALSE(pty.Path().empty());
    const auto regularFile = std::filesystem::temp_directory_path() / "pondix-not-a-device";
    // A plain file gives a path that exists but is not a device.
    std::ofstream(regularFile) << "x";
    // walks: the serial ports are looked at only for a name that is no device of its own (a
    // start-up with a device path walks none), and then once.
    const struct {
        std::string stored;
        std::string port;
        int walks;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", 1}, // no such device here: found among the ports
        {"/dev/ttyUSB7", "", 1},             // unplugged
        {"NONE", "", 0},                     // chosen explicitly: not replaced by the first port
        {"", "", 0},
        {"ttyUSB0", "", 1},                                // not a path
        {pty.Path(), pty.Path(), 0},                       // typed pseudo-terminal
        {regularFile.string(), "", 1},                     // exists, but is no device
        {"tcp://10.0.0.5:4001", "tcp://10.0.0.5:4001", 0}, // a serial device server
        {"tcp://10.0.0.5:0", "", 1}, // not a valid server port name: looked for as a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.SetText(kCommSection, kComPortValue, c.stored);
        // Walks are counted per case as a difference, because the lister's count keeps growing
        // across the loop.
        const int walksBefore = ports.Walks();
        EXPECT_EQ(CCommSetup(settings, ports).PortName(), c.port);
        EXPECT_EQ(ports.Walks() - walksBefore, c.walks);
    }
    // The temporary file is removed only after every case has run.
    std::filesystem::remove(regularFile);

    // A stored pseudo-terminal that the lister does not know joins the list right after "NONE" and
    // before the enumerated ports, shown as its bare path.
    settings.SetText(kCommSection, kComPortValue, pty.Path());
    CCommSetup setup(settings, ports);
    EXPECT_EQ(Names(setup.BuildPortList()),
              (std::vector<std::string>{"", pty.Path(), "/dev/ttyUSB0"}));
    EXPECT_EQ(Displays(setup.BuildPortList())[1], pty.Path());
}

// A device server name goes at the end of the list, after the machine's serial ports.
TEST_F(CommSetupTest, DeviceServerPortIsListedAfterTheMachinesPorts) {
    ports.SetPorts({{"/dev/ttyUSB0", ""}});
    settings.SetText(kCommSection, kComPortValue, "tcp://moxa-7.local:4001");
    CCommSetup setup(settings, ports);
    EXPECT_EQ(Names(setup.BuildPortList()),
              (std::vector<std::string>{"", "/dev/ttyUSB0", "tcp://moxa-7.local:4001"}));
}

TEST(NetworkPortName, HostAndPortOrWhyNot) {
    // Rows: tcp://HOST:PORT with HOST a name, an IPv4 address or a bracketed IPv6 address, PORT
    // 1-65535 in decimal digits; mbtcp://HOST[:PORT] the same, 502 (the Modbus TCP port) when no
    // port is given; anything else is not a network port name.
    const struct {
        const char* name;
        bool network;
        const char* host; // nullptr when the name is not valid
        int port;
        bool modbusTcp = false;
    } cases[] = {
        {"tcp://127.0.0.1:502", true, "127.0.0.1", 502},
        {"TCP://Server-1.plant_a:1", true, "Server-1.plant_a", 1},
        {"tcp://[fe80::1]:65535", true, "fe80::1", 65535},
        {"tcp://h:0", true, nullptr, 0},
        {"tcp://h:65536", true, nullptr, 0},
        {"tcp://h:099999", true, nullptr, 0},
        {"tcp://h:", true, nullptr, 0},
        {"tcp://h", true, nullptr, 0},
        {"tcp://:502", true, nullptr, 0},
        {"tcp://h:+5", true, nullptr, 0},
        {"tcp://h:5x", true, nullptr, 0},
        {"tcp://a b:5", true, nullptr, 0},
        {"tcp://h/x:5", true, nullptr, 0},
        {"tcp://[]:5", true, nullptr, 0},
        {"tcp://[::g]:5", true, nullptr, 0},
        {"tcp://", true, nullptr, 0},
        {"/dev/ttyUSB0", false, nullptr, 0},
        {"tcp:/h:5", false, nullptr, 0},
        {"", false, nullptr, 0},
        {"tcp://[fe80::1]", true, nullptr, 0},
        {"mbtcp://10.0.0.5", true, "10.0.0.5", 502, true},
        {"MbTcp://gw-3:1502", true, "gw-3", 1502, true},
        {"mbtcp://[fe80::1]", true, "fe80::1", 502, true},
        {"mbtcp://[fe80::1]:503", true, "fe80::1", 503, true},
        {"mbtcp://gw:", true, nullptr, 0},
        {"mbtcp://gw:0", true, nullptr, 0},
        {"mbtcp://gw:65536", true, nullptr, 0},
        {"mbtcp://", true, nullptr, 0},
        {"mbtcp://:502", true, nullptr, 0},
        {"mbtcp:/gw", false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsNetworkPortName(c.name), c.network);
        const auto parsed = ParseNetworkPort(c.name);
        // ASSERT rather than EXPECT, so parsed is never dereferenced when its presence is not what
        // the row expects.
        ASSERT_EQ(parsed.has_value(), c.host != nullptr);
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port);
            EXPECT_EQ(parsed->modbusTcp, c.modbusTcp);
        }
        // Only a network port name that is not valid has a problem to tell.
        const std::string problem = NetworkPortNameProblem(c.name);
        // A problem text appears only for a name that starts like a network port but does not
        // parse; "tcp:/h:5" and the empty name get none.
        EXPECT_EQ(problem.empty(), !c.network || c.host != nullptr) << problem;
    }
    // The text quotes the rejected name and gives the expected form and the port range 1-65535.
    EXPECT_EQ(NetworkPortNameProblem("tcp://h:0"),
              "A line through a serial device server is named tcp://HOST:PORT, with the server's "
              "name or address and its TCP port (1-65535): \"tcp://h:0\" is not such a name.");
}

TEST(NetworkPortName, OpenFailuresSayWhatToCheck) {
    // Rows: each way a device server cannot be reached, with the text the supplement gives it.
    const struct {
        OpenError error;
        const char* text;
    } cases[] = {
        {OpenError::Refused, "The device server 10.0.0.5 refused the connection to TCP port 4001: "
                             "nothing listens there. Check the port number in the device "
                             "server's settings."},
        {OpenError::NoAnswer, "The device server 10.0.0.5 did not answer on TCP port 4001 in time: "
                              "check its address and that it is on the network."},
        {OpenError::NotFound, "The device server 10.0.0.5 is not known: check its name."},
        {OpenError::Other,
         "The device server 10.0.0.5 cannot be reached on TCP port 4001: Network unreachable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkPortAdvice("tcp://10.0.0.5:4001", c.error, "Network unreachable"), c.text);
}

// "sim:line" is neither a path nor a listed port, so it is dropped until it is given as an extra
// port and Load reads the settings again. An extra port whose name the machine already lists
// appears once, with the machine's empty description, not "duplicate".
TEST_F(CommSetupTest, ExtraPortsJoinTheListAndAreAcceptedWhenStored) {
    ports.SetPorts({{"/dev/ttyUSB0", ""}});
    settings.SetText(kCommSection, kComPortValue, "sim:line");
    CCommSetup setup(settings, ports);
    EXPECT_EQ(setup.PortName(), "");
    setup.SetExtraPorts({{"sim:line", "Pondix simulator"}, {"/dev/ttyUSB0", "duplicate"}});
    setup.Load();
    EXPECT_EQ(setup.PortName(), "sim:line");
    EXPECT_EQ(Displays(setup.BuildPortList()),
              (std::vector<std::string>{"NONE", "/dev/ttyUSB0", "sim:line (Pondix simulator)"}));

    // Given at construction, a stored extra port is taken without a walk; so is a port given
    // for the run (the command line's --port), whatever is stored.
    ports.RefuseWalks();
    // Extra ports given to the constructor are known on the first read, so the stored name is
    // accepted even though walks are refused.
    EXPECT_EQ(CCommSetup(settings, ports, std::vector<PortInfo>{{"sim:line", ""}}).PortName(),
              "sim:line");
    settings.SetText(kCommSection, kComPortValue, "ttyUSB0");
    settings.SetInt(kCommSection, kBaudValue, 19200);
    // A port given for the run replaces the stored "ttyUSB0" without a walk, while the other
    // values, here 19200 baud, still come from the settings.
    const CCommSetup given(settings, ports, std::string("/dev/ttyS4"));
    EXPECT_EQ(given.PortName(), "/dev/ttyS4");
    EXPECT_EQ(given.BaudRate(), 19200);
}

// Baud choice 7 stores 38400 and parity choice 2 stores "O". Values() is compared as a whole map,
// so Store writes exactly these five values and nothing else.
TEST_F(CommSetupTest, StoreWritesTheLineValuesAndLoadReadsThemBack) {
    ports.SetPorts({{"/dev/ttyS0", ""}, {"/dev/ttyUSB1", ""}});
    CCommSetup setup(settings, ports);
    setup.SetBaudChoice(7);
    setup.SetParityChoice(2);
    setup.SetPortName("/dev/ttyUSB1");
    setup.SetAdditionalTimeoutMs(250);
    setup.SetAdapterEchoes(true);
    setup.Store();
    EXPECT_EQ(settings.Values(), (StoredValues{{Key(kBaudValue), 38400},
                                               {Key(kParityValue), std::string("O")},
                                               {Key(kComPortValue), std::string("/dev/ttyUSB1")},
                                               {Key(kAdditionalTimeoutValue), 250},
                                               {Key(kAdapterEchoesValue), 1}}));
    const CCommSetup reloaded(settings, ports);
    EXPECT_EQ(reloaded.BaudRate(), 38400);
    EXPECT_EQ(reloaded.ParityLetter(), 'O');
    EXPECT_EQ(reloaded.PortName(), "/dev/ttyUSB1");
    EXPECT_EQ(reloaded.AdditionalTimeoutMs(), 250U);
    EXPECT_TRUE(reloaded.AdapterEchoes());

    // An empty port name is stored as kNoPortText and reads back as empty, not as the first port,
    // which matches the explicit "NONE" row earlier.
    setup.SetPortName("");
    setup.Store();
    EXPECT_EQ(settings.GetText(kCommSection, kComPortValue, ""), kNoPortText);
    EXPECT_EQ(CCommSetup(settings, ports).PortName(), "");
}
#endif

} // namespace
} // namespace pondix
