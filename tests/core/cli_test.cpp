// pondix-cli's core: the command line, the number formats, and the commands run against the
// simulated line, with the prompter the program uses (messages to a stream, no questions).
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_formats.h"
#include "cli/cli_prompter.h"
#include "comm/comm_setup.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "scripted_line.h"
#include "setup_file_test_support.h"
#include "sim/bus_line.h"
#include "sim/instrument.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

using Registers = std::vector<std::uint16_t>;

// ParseCliArguments gets the words after the program name, and options may come before, between or
// after the command's own words. Both "--baud=19200" and "--baud 19200" are taken, and "-5" ends
// up among the arguments rather than being read as an unknown option.
TEST(CliCommandLine, TakesCommandArgumentsAndOptionsAnywhere) {
    const auto parsed = ParseCliArguments({"--port", "/dev/ttyUSB1", "write", "7", "40010", "-5",
                                           "--baud=19200", "12", "--parity", "e", "--retries", "0",
                                           "--timeout", "1000", "--format", "s32"});
    ASSERT_TRUE(parsed.Ok()) << parsed.usageError;
    const CliInvocation& inv = parsed.invocation;
    EXPECT_EQ(inv.command, "write");
    EXPECT_EQ(inv.args, (std::vector<std::string>{"7", "40010", "-5", "12"}));
    EXPECT_EQ(inv.line.port, "/dev/ttyUSB1");
    EXPECT_EQ(inv.line.baudRate, 19200);
    // The lower-case "e" is accepted for --parity, and the test expects it to become parityChoice
    // 1.
    EXPECT_EQ(inv.line.parityChoice, 1);
    EXPECT_EQ(inv.line.retries, 0);
    // The --timeout value is stored as additionalTimeoutMs, not as a whole timeout.
    EXPECT_EQ(inv.line.additionalTimeoutMs, 1000);
    EXPECT_EQ(inv.format, CliFormat::S32);
    EXPECT_FALSE(inv.help);

    // "--" ends the options: "-h" before it sets help, while "--help" after it is kept as an
    // ordinary argument.
    const auto ended = ParseCliArguments({"read", "-h", "--", "--help"});
    ASSERT_TRUE(ended.Ok());
    EXPECT_TRUE(ended.invocation.help);
    EXPECT_EQ(ended.invocation.args, std::vector<std::string>{"--help"});
}

// Each case must fail, and its usage error must contain the given fragment, so the message may
// carry more text around it. "96OO" ends in two letter O's, so it looks like a rate but is not a
// number.
TEST(CliCommandLine, RefusesBadOptionsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* problem; // part of the usage error
    };
    // The ranges are those of the line parameters: the ten baud rates, 0-1000 ms, 0-255 retries.
    const Case cases[] = {
        {{"--baud", "14400"}, "--baud must be one of 300, 600, 1200,"},
        {{"--baud", "96OO"}, "115200, not '96OO'"},
        {{"--timeout", "1001"}, "--timeout must be 0-1000, not '1001'"},
        {{"--timeout=-1"}, "--timeout must be 0-1000, not '-1'"},
        {{"--retries", "256"}, "--retries must be 0-255, not '256'"},
        {{"--retries", "two"}, "--retries must be 0-255, not 'two'"},
        {{"--parity", "X"}, "--parity takes N, E or O"},
        {{"--format", "double"}, "unknown format 'double'"},
        {{"--speed", "1"}, "unknown option '--speed'"},
        {{"read", "--port"}, "--port needs a value"},
        // A device server's port name is checked before anything is opened.
        {{"read", "--port", "tcp://10.0.0.5:70000"}, "--port: A line through a serial device"},
        {{"read", "--port=tcp://10.0.0.5"}, "\"tcp://10.0.0.5\" is not such a name"},
    };
    // c.args[0] names the failing case in the test output, since the loop alone would not show
    // which one broke.
    for (const auto& c : cases) {
        const auto parsed = ParseCliArguments(c.args);
        EXPECT_FALSE(parsed.Ok()) << c.args[0];
        EXPECT_NE(parsed.usageError.find(c.problem), std::string::npos) << parsed.usageError;
    }
}

// Each case gives the registers for one or more values and the lines expected from them. S32 takes
// two registers per value, high word first: 0xFFFF,0xFFFF is -1 and 0x0001,0x0000 is 65536. Scaled
// takes three registers per value: high word, low word and a decimal count. 0xFFFFFF85 is -123,
// and with 2 decimals it becomes -1.23. The count 7 on the last value is expected to print a row
// of E's. Float is high word first (0x3FC00000 is 1.5), and Modicon swaps the words, so
// 0x0000,0x3FC0 is 1.5.
TEST(CliFormats, ShowRegistersInEachFormat) {
    struct Case {
        CliFormat format;
        Registers registers;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {CliFormat::S16, {0xFFFE, 0x7FFF}, {"-2", "32767"}},
        {CliFormat::U16, {0xFFFE, 0x0000}, {"65534", "0"}},
        {CliFormat::Hex, {0xFFFE, 0x00A0}, {"FFFE", "00A0"}},
        {CliFormat::Bin, {0xFFFE}, {"1111 1111 1111 1110"}},
        {CliFormat::S32, {0xFFFF, 0xFFFF, 0x0001, 0x0000}, {"-1", "65536"}},
        {CliFormat::Scaled,
         {0xFFFF, 0xFF85, 2, 0x0000, 0x0005, 3, 0x0000, 0x0007, 0, 0x0000, 0x0001, 7},
         {"-1.23", "0.005", "7", "EEEEEE"}},
        {CliFormat::Float, {0x3FC0, 0x0000, 0x3DCC, 0xCCCD}, {"1.5", "0.1"}},
        {CliFormat::Modicon, {0x0000, 0x3FC0}, {"1.5"}},
    };
    // The count passed to FormatRegisterValues is a number of values, not of registers. The number
    // of registers it reads is registersPerValue times that count.
    for (const auto& c : cases) {
        const auto perValue = static_cast<std::size_t>(FormatInfo(c.format).registersPerValue);
        // This check guards the table itself: a case with too few registers fails here, before the
        // formatter reads past the end of the vector.
        ASSERT_EQ(c.registers.size(), perValue * c.lines.size());
        EXPECT_EQ(FormatRegisterValues(c.format, c.registers.data(), c.lines.size()), c.lines)
            << FormatInfo(c.format).name;
    }
}

// A result has either the registers or a nonzero messageId, never both. In these cases 4000 goes
// with text that is not a number in the format, and 4001 with a number outside the format's range.
// The later command-line test shows the same inputs as "Illegal character in entered value." and
// "Entered value out of range.".
TEST(CliFormats, TypedValuesBecomeRegistersOrAreRefused) {
    struct Case {
        CliFormat format;
        const char* text;
        Registers registers; // empty: refused with messageId
        int messageId;
    };
    // These values show the accepted input. Hex takes lower case and a "0x" prefix, and Bin allows
    // spaces and fewer than 16 digits. S32 stops at 2147483647, and Scaled keeps at most six
    // decimals: "0.000001" becomes 1 with 6 decimals, while "0.0000001" is refused. A comma is not
    // a decimal point.
    const Case cases[] = {
        {CliFormat::S16, "-2", {0xFFFE}, 0},
        {CliFormat::S16, "40000", {}, 4001},
        {CliFormat::S16, "12a", {}, 4000},
        {CliFormat::S16, "", {}, 4000},
        {CliFormat::U16, "65535", {0xFFFF}, 0},
        {CliFormat::U16, "-1", {}, 4001},
        {CliFormat::Hex, "fffe", {0xFFFE}, 0},
        {CliFormat::Hex, "0x00A0", {0x00A0}, 0},
        {CliFormat::Hex, "10000", {}, 4001},
        {CliFormat::Hex, "FG", {}, 4000},
        {CliFormat::Bin, "1111 1111 1111 1110", {0xFFFE}, 0},
        {CliFormat::Bin, "101", {0x0005}, 0},
        {CliFormat::Bin, "1 0000 0000 0000 0000", {}, 4001},
        {CliFormat::Bin, "102", {}, 4000},
        {CliFormat::S32, "-1", {0xFFFF, 0xFFFF}, 0},
        {CliFormat::S32, "2147483648", {}, 4001},
        {CliFormat::Scaled, "-1.23", {0xFFFF, 0xFF85, 2}, 0},
        {CliFormat::Scaled, "-1", {0xFFFF, 0xFFFF, 0}, 0},
        {CliFormat::Scaled, "0.000001", {0x0000, 0x0001, 6}, 0},
        {CliFormat::Scaled, "0.0000001", {}, 4001},
        {CliFormat::Scaled, "99999999999", {}, 4001},
        {CliFormat::Scaled, "1,5", {}, 4000},
        {CliFormat::Scaled, "-", {}, 4000},
    };
    // Both fields are compared, so a refusal must also leave the register list empty.
    for (const auto& c : cases) {
        const CliRegisters parsed = ParseRegisterValue(c.format, c.text);
        EXPECT_EQ(parsed.registers, c.registers) << FormatInfo(c.format).name << " " << c.text;
        EXPECT_EQ(parsed.messageId, c.messageId) << FormatInfo(c.format).name << " " << c.text;
    }
}

// StreamPrompter writes each message to its stream and answers on its own. The first message shows
// "\r\n" turned into "\n" and no newline added when one already ends the text, while "Retry?" and
// "Start?" get one. It always gives the declining answer for each button set: Ok, Cancel or No. So
// a run that would ask about retrying or starting goes on without doing either.
TEST(CliPrompter, WritesMessagesAndNeverAsks) {
    std::ostringstream messages;
    StreamPrompter prompter(messages);
    EXPECT_EQ(prompter.Ask({kNoOwner, "COMMUNICATION ERROR\r\nReceive error\n", PromptIcon::Error,
                            PromptButtons::Ok, PromptCaption::PlatformDefault}),
              PromptAnswer::Ok);
    EXPECT_EQ(prompter.Ask({kNoOwner, "Retry?", PromptIcon::Error, PromptButtons::RetryCancel,
                            PromptCaption::PlatformDefault}),
              PromptAnswer::Cancel);
    EXPECT_EQ(prompter.Ask({kNoOwner, "Start?", PromptIcon::Question, PromptButtons::YesNo,
                            PromptCaption::AppTitle}),
              PromptAnswer::No);
    EXPECT_EQ(messages.str(), "COMMUNICATION ERROR\nReceive error\nRetry?\nStart?\n");
    std::string path;
    // ChooseFile reports failure rather than asking for a file, so a command that needs a chosen
    // path cannot get one through this prompter.
    EXPECT_FALSE(prompter.ChooseFile(kNoOwner, {}, path));
}

// The commands on the simulated line, with the saved line parameters in memory.
class CliRun : public ::testing::Test {
protected:
    // The same device name is listed by the port lister and saved as the chosen port, so a run
    // without --port finds it.
    static constexpr const char* kPort = "/dev/ttySIM0";

    // Address 5 gets a register area and a command that the coil writes target. Address 9 gets an
    // instrument with no area, which the scan test treats as answering only with exceptions. The
    // saved line is 38400 baud with odd parity, which the read test expects to see on the line
    // when no option overrides it.
    void SetUp() override {
        instrument = std::make_shared<sim::Instrument>();
        instrument->DefineArea(40001, 100, true);
        instrument->DefineCommand(100);
        bus.Add(5, instrument);
        bus.Add(9, std::make_shared<sim::Instrument>()); // answers, but only with exceptions
        ports.SetPorts({{kPort, "simulated"}});
        settings.SetText(kCommSection, kComPortValue, kPort);
        settings.SetInt(kCommSection, kBaudValue, 38400);
        settings.SetText(kCommSection, kParityValue, "O");
    }

    // Both streams are emptied first, so each check sees only the output of this one run. The
    // result is RunCli's exit status.
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunCli(args, services, out, err);
    }
    // getline drops the newlines, and a final newline does not produce an empty last entry.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string text; std::getline(in, text);)
            lines.push_back(text);
        return lines;
    }

    // Members are built in the order they are declared. The line needs the bus, and services holds
    // references to settings, ports, line, clock and prompter, so it must stay last.
    sim::Bus bus;
    std::shared_ptr<sim::Instrument> instrument;
    sim::BusLine line{bus};
    test::MemorySettings settings;
    test::FixedPortLister ports;
    test::VirtualClock clock;
    std::ostringstream out;
    std::ostringstream err;
    // The prompter writes to err, so messages that the program shows through it land on standard
    // error.
    StreamPrompter prompter{err};
    CliServices services{settings, ports, line, clock, prompter};
};

// The request bytes check how addresses are encoded. 40010 goes out as start 0x0009 (40010 -
// 40001) with function 3 and count 1, for slave 5.
TEST_F(CliRun, ReadsInEveryFormatOnTheSavedLine) {
    instrument->SetRegister(40010, 0xFFFE);
    instrument->SetRegister(40011, 0x3FC0);
    instrument->SetRegister(40012, 0x0000);
    // This snapshot is compared at the end to show that reading does not write the settings.
    const auto stored = settings.Values();

    EXPECT_EQ(Run({"read", "5", "40010", "1"}), kCliOk) << err.str();
    EXPECT_EQ(OutLines(), std::vector<std::string>{"-2"});
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(line.Device(), kPort);
    EXPECT_EQ(line.Settings().baudRate, 38400);
    EXPECT_EQ(line.Settings().parity, 'O');
    ASSERT_FALSE(line.Exchanges().empty());
    EXPECT_EQ(test::HexText(line.Exchanges().back().request),
              test::HexText(test::HexBytes("05 03 00 09 00 01", true)));

    EXPECT_EQ(Run({"read", "5", "40010", "3", "--format", "hex"}), kCliOk);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"FFFE", "3FC0", "0000"}));
    // A float value spans two registers, so the request asks for 2 from 40011 (offset 0x0A).
    EXPECT_EQ(Run({"read", "5", "40011", "1", "--format=float"}), kCliOk);
    EXPECT_EQ(OutLines(), std::vector<std::string>{"1.5"});
    EXPECT_EQ(test::HexText(line.Exchanges().back().request),
              test::HexText(test::HexBytes("05 03 00 0A 00 02", true)));
    // Scaled reads three registers from 40010: 0xFFFE and 0x3FC0 form the signed 0xFFFE3FC0 =
    // -114752, and the third register, 0x0000, means no decimals.
    EXPECT_EQ(Run({"read", "5", "40010", "1", "--format", "scaled"}), kCliOk);
    EXPECT_EQ(OutLines(), std::vector<std::string>{"-114752"}); // 0xFFFE3FC0, no decimals
    EXPECT_EQ(settings.Values(), stored) << "nothing is stored";
}

// --baud and --parity change the line for this run only; the check at the end shows the saved
// settings untouched.
TEST_F(CliRun, WritesValuesAndCoilsWithOptionsForThisRunOnly) {
    const auto stored = settings.Values();
    EXPECT_EQ(Run({"write", "5", "40020", "-2", "--baud", "115200", "--parity", "N"}), kCliOk)
        << err.str();
    EXPECT_EQ(instrument->Register(40020), 0xFFFE);
    EXPECT_EQ(line.Settings().baudRate, 115200);
    EXPECT_EQ(line.Settings().parity, 'N');
    // A single register goes as function 6, more as function 16.
    EXPECT_EQ(line.Exchanges().back().request[1], 6);

    // Two scaled values fill six registers: -1.23 becomes FFFF FF85 2 at 40021-40023, and 7
    // becomes 0000 0007 0 at 40024-40026. That is more than one register, so function 16 is used.
    EXPECT_EQ(Run({"write", "5", "40021", "-1.23", "7", "--format", "scaled"}), kCliOk);
    EXPECT_EQ(line.Exchanges().back().request[1], 16);
    EXPECT_EQ((Registers{instrument->Register(40021), instrument->Register(40022),
                         instrument->Register(40023), instrument->Register(40026)}),
              (Registers{0xFFFF, 0xFF85, 2, 0}));
    EXPECT_EQ(instrument->Register(40025), 7);

    // Modicon puts the low word first: 1.5 (0x3FC00000) is stored as 0000 3FC0, and -2.0
    // (0xC0000000) as 0000 C000.
    EXPECT_EQ(Run({"write", "5", "40030", "1.5", "-2", "--format", "modicon"}), kCliOk);
    EXPECT_EQ((Registers{instrument->Register(40030), instrument->Register(40031),
                         instrument->Register(40032), instrument->Register(40033)}),
              (Registers{0x0000, 0x3FC0, 0x0000, 0xC000}));

    // CoilWrites records each forced coil with its state and whether it was accepted. Writes and
    // coils print nothing on standard output.
    EXPECT_EQ(Run({"coil", "5", "100", "on"}), kCliOk);
    EXPECT_EQ(Run({"coil", "5", "100", "off"}), kCliOk);
    const auto coils = instrument->CoilWrites();
    ASSERT_EQ(coils.size(), 2U);
    EXPECT_TRUE(coils[0].on && coils[0].accepted);
    EXPECT_TRUE(!coils[1].on && coils[1].accepted);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(settings.Values(), stored) << "nothing is stored";
}

// 0x1234 is printed as 4660 on standard output, while the trace goes to standard error.
TEST_F(CliRun, TracePrintsTheDecodedTrafficAndEchoReadsBackTheRequest) {
    instrument->SetRegister(40010, 0x1234);
    EXPECT_EQ(Run({"read", "5", "40010", "1", "--trace"}), kCliOk);
    EXPECT_EQ(OutLines(), std::vector<std::string>{"4660"});
    std::vector<std::string> traced;
    std::istringstream in(err.str());
    for (std::string text; std::getline(in, text);)
        traced.push_back(text);
    // Three lines of the transaction, then the table per address: its title, headings and one
    // row (address 5, one transaction answered; the in-process line takes no time).
    ASSERT_EQ(traced.size(), 6U) << err.str();
    EXPECT_NE(traced[0].find(">>  05 03 00 09 00 01 "), std::string::npos) << traced[0];
    EXPECT_NE(traced[0].find("slave 5, read registers 40010, count 1"), std::string::npos);
    EXPECT_NE(traced[1].find("<<  05 03 02 12 34 "), std::string::npos) << traced[1];
    EXPECT_NE(traced[2].find("--  result 0 OK, attempt 1"), std::string::npos) << traced[2];
    EXPECT_EQ(traced[3], "Response times and errors per address");
    EXPECT_EQ(traced[4].find("Address  Transactions  Answers  Timeouts  Checksum errors"), 0U)
        << traced[4];
    // The time columns read 0.0 because the simulated line and the virtual clock let no time pass.
    EXPECT_EQ(traced[5], "      5             1        1         0                0           0"
                         "             0     0.0        0.0     0.0     0.0");

    // Through an echoing adapter a read works only with --echo.
    line.SetEcho(true);
    EXPECT_EQ(Run({"read", "5", "40010", "1", "--echo", "--trace"}), kCliOk) << err.str();
    EXPECT_EQ(OutLines(), std::vector<std::string>{"4660"});
    EXPECT_NE(err.str().find("<>  05 03 00 09 00 01 "), std::string::npos) << err.str();
    EXPECT_NE(Run({"read", "5", "40010", "1"}), kCliOk);
    line.SetEcho(false);
}

// A bare saved name like "ttyS0" would make the program look through the serial ports. A full path
// given with --port is used as it is, so the refused walks are never tried and the walk count
// stays 0.
TEST_F(CliRun, GivenPortIsUsedWithoutWalkingTheSerialPorts) {
    settings.SetText(kCommSection, kComPortValue, "ttyS0"); // a bare name would be looked for
    ports.RefuseWalks();
    EXPECT_EQ(Run({"read", "5", "40001", "1", "--port", kPort}), kCliOk) << err.str();
    EXPECT_EQ(ports.Walks(), 0);
}

// A scan without a range asks every address from 1 to 247. 247 exchanges means each silent address
// was asked once. Address 9's exception reply does not count as an answer.
TEST_F(CliRun, ScanListsTheAnsweringAddresses) {
    EXPECT_EQ(Run({"scan"}), kCliOk) << err.str();
    EXPECT_EQ(OutLines(), std::vector<std::string>{"5"}); // 9 answers only with an exception
    EXPECT_EQ(line.Exchanges().size(), 247U);
    EXPECT_EQ(err.str(), "");

    // Address 12 gets a one-register area so it answers normally.
    bus.Add(12, std::make_shared<sim::Instrument>());
    bus.At(12)->DefineArea(40001, 1, false);
    line.ClearExchanges();
    EXPECT_EQ(Run({"scan", "4-12", "--retries", "1"}), kCliOk);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"5", "12"}));
    // The six silent addresses are asked twice; an exception reply is not asked again.
    EXPECT_EQ(line.Exchanges().size(), 9U + 6U);
    // A single number scans just that address. Finding nothing there is still a successful run
    // with empty output.
    EXPECT_EQ(Run({"scan", "7"}), kCliOk);
    EXPECT_EQ(OutLines(), std::vector<std::string>{});
}

// Line and instrument failures give kCliFailed, and a bad value gives kCliUsage. The text on
// standard error must match exactly, in the program's own wording.
TEST_F(CliRun, FailuresAreTheSystemsMessagesWithAStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message; // on standard error
    };
    const std::string comm = "COMMUNICATION ERROR\n";
    // 45000 lies outside address 5's area, so the instrument refuses it with exception 02, and no
    // device sits at address 6. For float, 1e9 and 1e-50 count as out of range, and hex notation
    // such as 0x10 is refused as not a number.
    const Case cases[] = {
        {{"read", "5", "45000", "1"},
         kCliFailed,
         comm + "Illegal data address (exception responce 02)\n"},
        {{"read", "6", "40001", "1", "--retries", "0"},
         kCliFailed,
         comm + "No responce from slave\n"},
        {{"write", "5", "40001", "40000"}, kCliUsage, "Entered value out of range.\n"},
        {{"write", "5", "40001", "12a"}, kCliUsage, "Illegal character in entered value.\n"},
        {{"write", "5", "40001", "1e9", "--format", "float"},
         kCliUsage,
         "Entered value out of range.\n"},
        // Nobody typed 0: an empty value is no number, in every format.
        {{"write", "5", "40001", ""}, kCliUsage, "Illegal character in entered value.\n"},
        {{"write", "5", "40001", "", "--format", "float"},
         kCliUsage,
         "Illegal character in entered value.\n"},
        {{"write", "5", "40001", "0x10", "--format", "float"},
         kCliUsage,
         "Illegal character in entered value.\n"},
        {{"write", "5", "40001", "1e-50", "--format", "float"},
         kCliUsage,
         "Entered value out of range.\n"},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& arg : c.args)
            what += arg + " ";
        // The count taken before the run lets a usage failure be shown to have sent nothing.
        const auto exchanges = line.Exchanges().size();
        EXPECT_EQ(Run(c.args), c.status) << what;
        EXPECT_EQ(err.str(), c.message) << what;
        EXPECT_EQ(out.str(), "") << what;
        if (c.status == kCliUsage) {
            EXPECT_EQ(line.Exchanges().size(), exchanges) << what << ": nothing is sent";
        }
    }
    // A write that the instrument refuses.
    instrument->AddFloatRange(40040, 0.0F, 10.0F);
    EXPECT_EQ(Run({"write", "5", "40040", "11", "--format", "float"}), kCliFailed);
    EXPECT_EQ(err.str(), comm + "Illegal data value (exception responce 03)\n");
}

// SetPresent(false) makes opening fail. The message is the program's line followed by the system's
// text for the error.
TEST_F(CliRun, PortThatCannotBeOpenedEndsTheRun) {
    line.SetPresent(false);
    EXPECT_EQ(Run({"read", "5", "40001", "1"}), kCliFailed);
    EXPECT_EQ(err.str(), "Can not open serial communication port.\nNo such file or directory\n");

    // With no port chosen in the settings the run fails before opening anything, but --port
    // supplies the port, so the same scan then works.
    settings.SetText(kCommSection, kComPortValue, kNoPortText);
    line.SetPresent(true);
    EXPECT_EQ(Run({"scan"}), kCliFailed);
    EXPECT_EQ(err.str(), "Can not open serial communication port.\n"
                         "No serial port is chosen in the communication parameters.\n");
    EXPECT_EQ(Run({"scan", "--port", kPort}), kCliOk) << "the option stands in for the setting";
}

// Help goes to standard output with kCliOk. Misuse goes to standard error with kCliUsage.
TEST_F(CliRun, MisuseAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out; // part of standard output
        const char* err; // part of standard error
    };
    const Case cases[] = {
        {{"--help"}, kCliOk, "Usage: pondix-cli COMMAND", ""},
        {{}, kCliUsage, "", "Usage: pondix-cli COMMAND"},
        {{"help", "write"}, kCliOk, "Usage: pondix-cli write ADDR REG VALUE...", ""},
        {{"read", "--help"}, kCliOk, "Usage: pondix-cli read ADDR REG COUNT", ""},
        {{"scan", "-h"}, kCliOk, "--retries N", ""},
        {{"view", "--help"}, kCliOk, "Usage: pondix-cli view FILE", ""},
        {{"erase", "5"}, kCliUsage, "", "pondix-cli: unknown command 'erase'"},
        {{"help", "erase"}, kCliUsage, "", "unknown command 'erase'"},
        {{"read", "5", "40001"}, kCliUsage, "", "usage: pondix-cli read ADDR REG COUNT"},
        {{"write", "5", "40001"}, kCliUsage, "", "usage: pondix-cli write"},
        {{"coil", "5", "100", "1"}, kCliUsage, "", "a coil is forced on or off, not '1'"},
        {{"coil", "5", "100", "on", "--format", "hex"}, kCliUsage, "", "coil takes no --format"},
        {{"read", "5", "40001", "1", "--parity", "Q"}, kCliUsage, "", "--parity takes N, E or O"},
    };
    for (const auto& c : cases) {
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(Run(c.args), c.status) << what;
        EXPECT_NE(out.str().find(c.out), std::string::npos) << what << ": " << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << what << ": " << err.str();
        // Every misuse with arguments must also point to --help. A run with no arguments is left
        // out because it prints the usage text itself.
        if (*c.err != '\0' && !c.args.empty()) {
            EXPECT_NE(err.str().find("Try 'pondix-cli --help'."), std::string::npos) << what;
        }
    }
    // None of these runs reaches the line, including the one that fails only on its --parity
    // value.
    EXPECT_TRUE(line.Exchanges().empty());
}

// Every help text fits a terminal of 80 columns: the program's own and each command's, the
// commands as the program's help lists them.
TEST_F(CliRun, EveryHelpTextFitsEightyColumns) {
    // The command names are taken from the program's own --help, so a new command listed there is
    // checked too.
    constexpr std::size_t kColumns = 80;
    ASSERT_EQ(Run({"--help"}), kCliOk);
    std::vector<std::pair<std::string, std::string>> helps = {{"--help", out.str()}};
    std::vector<std::string> commands;
    std::istringstream usage(out.str());
    bool listed = false;
    // The lines after "Commands:" up to the first blank line are the list. Lines starting with
    // three spaces are summaries, and each other line starts with a command name.
    for (std::string text; std::getline(usage, text);) {
        if (text == "Commands:") {
            listed = true;
        } else if (listed && text.empty()) {
            listed = false;
        } else if (listed && text.rfind("   ", 0) != 0) { // a synopsis, not its summary
            std::istringstream words(text);
            std::string name;
            words >> name;
            commands.push_back(name);
        }
    }
    // Fewer than ten names would mean the listing was not parsed as expected, so the width checks
    // would cover too little.
    EXPECT_GE(commands.size(), 10U) << out.str();
    for (const std::string& command : commands) {
        out.str("");
        EXPECT_EQ(Run({command, "--help"}), kCliOk) << command;
        helps.emplace_back(command + " --help", out.str());
    }
    // size() counts bytes, so any character that takes several bytes counts as more than one
    // column.
    for (const auto& [what, help] : helps) {
        std::istringstream lines(help);
        for (std::string text; std::getline(lines, text);)
            EXPECT_LE(text.size(), kColumns) << what << ": " << text;
    }
}

// Every argument is checked before the port is opened: with no port at all, a misuse is still
// refused by name and range, and nothing reaches the line. The ranges are the master's: addresses
// 1-247, registers 40001-49999, 100 registers (50 floats) an exchange, coils 1-65535.
TEST_F(CliRun, ArgumentsAreCheckedBeforeThePortIsOpened) {
    // Each case must be refused with kCliUsage while the port cannot be opened. No "Can not open"
    // message proves that the arguments were checked before any open was tried.
    struct Case {
        std::vector<std::string> args;
        const char* message; // part of standard error
    };
    // A leading or trailing blank makes a number invalid. COUNT is limited by registers: 34 scaled
    // values need 102 and 51 floats need 102, both over 100. LAST's lower bound follows FIRST.
    const Case cases[] = {
        {{"read", "0", "40001", "1"}, "ADDR must be 1-247, not '0'"},
        {{"read", "248", "40001", "1"}, "ADDR must be 1-247, not '248'"},
        {{"read", "x5", "40001", "1"}, "ADDR must be 1-247, not 'x5'"},
        {{"read", " 5", "40001", "1"}, "ADDR must be 1-247, not ' 5'"},
        {{"read", "5 ", "40001", "1"}, "ADDR must be 1-247, not '5 '"},
        {{"log", "\t7"}, "ADDR must be 1-247, not '\t7'"},
        {{"read", "1", "39999", "1"}, "REG must be 40001-49999, not '39999'"},
        {{"read", "1", "50000", "1"}, "REG must be 40001-49999, not '50000'"},
        {{"read", "1", "40001", "0"}, "COUNT must be 1-100, not '0'"},
        {{"read", "1", "40001", "101"}, "COUNT must be 1-100, not '101'"},
        {{"read", "1", "40001", "34", "--format", "scaled"},
         "COUNT must be 1-33 with --format scaled, not '34'"},
        {{"read", "1", "40001", "51", "--format", "float"},
         "COUNT must be 1-50 with --format float, not '51'"},
        {{"coil", "1", "0", "on"}, "COIL must be 1-65535, not '0'"},
        {{"coil", "1", "65536", "on"}, "COIL must be 1-65535, not '65536'"},
        {{"coil", "1", "7", "1"}, "a coil is forced on or off, not '1'"},
        {{"scan", "0-7"}, "FIRST must be 1-247, not '0'"},
        {{"scan", "9-3"}, "LAST must be 9-247, not '3'"},
        {{"write", "1", "40001", "", "--format", "float"}, "Illegal character in entered value."},
        {{"write", "1", "40001", "40000"}, "Entered value out of range."},
        {{"read", "1", "40001", "1", "--retries", "256"}, "--retries must be 0-255, not '256'"},
        {{"upgrade", "image.bin", "--address", "0", "--yes"}, "--address must be 1-247, not '0'"},
    };
    line.SetPresent(false);
    for (const auto& c : cases) {
        std::string what;
        for (const auto& arg : c.args)
            what += arg + " ";
        EXPECT_EQ(Run(c.args), kCliUsage) << what;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << what << ": " << err.str();
        EXPECT_EQ(err.str().find("Can not open"), std::string::npos) << what;
    }
    // More values than one exchange carries.
    std::vector<std::string> many{"write", "1", "40001"};
    many.resize(many.size() + 101, "1");
    EXPECT_EQ(Run(many), kCliUsage);
    EXPECT_NE(err.str().find("VALUE may be given 1-100 times, not 101"), std::string::npos)
        << err.str();
    // Dropping 50 leaves 51 values. As s32 they need 102 registers, one value more than the 50
    // allowed.
    many.resize(many.size() - 50);
    many.insert(many.end(), {"--format", "s32"});
    EXPECT_EQ(Run(many), kCliUsage);
    EXPECT_NE(err.str().find("VALUE may be given 1-50 times with --format s32, not 51"),
              std::string::npos)
        << err.str();

    // OpenCount shows that none of the refused runs even tried to open the line.
    EXPECT_EQ(line.OpenCount(), 0);
    EXPECT_TRUE(line.Exchanges().empty());
    // The same line is used as soon as the arguments are good.
    line.SetPresent(true);
    // 49999 passes the argument check, but address 5's area does not cover it. So the request is
    // sent and the instrument refuses it.
    EXPECT_EQ(Run({"read", "5", "49999", "1"}), kCliFailed) << "the instrument refuses it";
    EXPECT_FALSE(line.Exchanges().empty());
}

// When standard output is a terminal, view shows control bytes in the file's text as escapes, so
// they cannot act on the screen.
TEST_F(CliRun, ViewToATerminalShowsControlCharactersAsEscapes) {
    test::TempDir dir;
    const std::string path = dir.File("tank.orv");
    auto file = test::OrvFile();
    // Clear the screen, set the window title, ring the bell; a C1 operating system command
    // introducer (the file's code page reads byte 0x9D as U+009D).
    file.Lines("USER_INFO")[0] = "Tank\x1b[2J\x1b]0;owned\x07 \x9d"
                                 "31m\x7f end";
    // The literal above is split after \x9d because a hex escape would otherwise take the
    // following "31" as part of itself.
    const std::string bytes = file.Build();
    test::WriteBytes(path, bytes);

    services.outIsTerminal = true;
    EXPECT_EQ(Run({"view", path}), kCliOk) << err.str();
    const std::string shown = out.str();
    // Every printed byte must be printable, a tab or a newline. DEL is checked apart because 0x7F
    // is above 0x20.
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\t' || c == '\n') << "control byte " << int(byte);
        EXPECT_NE(byte, 0x7F);
    }
    EXPECT_NE(shown.find("Tank\\x1B[2J\\x1B]0;owned\\x07 \\u009D31m\\x7F end\n"), std::string::npos)
        << shown;
    EXPECT_EQ(test::ReadBytes(path), bytes) << "the file itself is untouched";

    // Into a pipe or a file the listing stays as it is.
    services.outIsTerminal = false;
    EXPECT_EQ(Run({"view", path}), kCliOk);
    EXPECT_NE(out.str().find("Tank\x1b[2J"), std::string::npos);
}

// A system error about a file is printed as the path, ": " and the system's text for the error.
TEST_F(CliRun, SystemErrorsAboutAFileNameTheFile) {
    test::TempDir dir;
    const std::string missing = dir.File("missing.orv");
    EXPECT_EQ(Run({"view", missing}), kCliFailed);
    EXPECT_EQ(err.str(), missing + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(Run({"software", missing}), kCliFailed);
    EXPECT_NE(err.str().find(missing + ": " + std::strerror(ENOENT)), std::string::npos)
        << err.str();
    // A message that names the file already keeps its own form.
    const std::string bad = dir.File("bad.orv");
    test::WriteBytes(bad, "not a set-up file\r\n");
    EXPECT_EQ(Run({"view", bad}), kCliFailed);
    // The unreadable file's message is kept in its own form, so it must not start with the path
    // and ": ".
    EXPECT_EQ(err.str().rfind(bad + ": ", 0), std::string::npos) << err.str();
}

// view reads the set-up file alone and never opens the line.
TEST_F(CliRun, ViewListsASetUpFileWithoutTheLine) {
    test::TempDir dir;
    const std::string path = dir.File("tank.orv");
    test::WriteBytes(path, test::OrvFile().Build());
    EXPECT_EQ(Run({"view", path}), kCliOk) << err.str();
    const auto lines = OutLines();
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0], "INSTRUMENT INFORMATION");
    // The label is padded with 26 spaces after "Capacity:", so the value starts in a fixed column.
    EXPECT_NE(out.str().find("Capacity:" + std::string(26, ' ') + "1500.00 kg"), std::string::npos)
        << out.str();
    EXPECT_EQ(line.OpenCount(), 0);

    test::WriteBytes(path, "not a set-up file\r\n");
    // A file that is not a set-up file prints nothing on standard output, only an error.
    EXPECT_EQ(Run({"view", path}), kCliFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(err.str().empty());
}

} // namespace
} // namespace pondix
