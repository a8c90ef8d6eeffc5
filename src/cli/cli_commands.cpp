#include "cli/cli_commands.h"

#include "cli/cli_command_line.h"
#include "cli/cli_command_table.h"
#include "cli/cli_formats.h"
#include "cli/cli_prompter.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/traffic_capture.h"
#include "files/setup_file_listing.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_table.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <optional>

namespace pondix {

namespace {

constexpr const char* kProgram = "pondix-cli";
constexpr int kFirstAddress = 1;
constexpr int kLastAddress = 247;
// The communication tester's retries for exchanges by hand, and the line search's.
constexpr int kHandRetries = 2;
constexpr int kScanRetries = 0;

int UsageError(std::ostream& err, const std::string& problem) {
    err << kProgram << ": " << problem << "\nTry '" << kProgram << " --help'.\n";
    return kCliUsage;
}

void ShowMessage(Prompter& prompter, int messageId) {
    prompter.ShowError(kNoOwner, LoadString(messageId));
}

// A number of the command line; a refusal has been shown.
std::optional<int> Number(CliContext& ctx, const std::string& text, long long min, long long max) {
    const CliNumber n = ParseCliNumber(text, min, max);
    if (!n.Ok()) {
        ShowMessage(ctx.services.prompter, n.messageId);
        return std::nullopt;
    }
    return static_cast<int>(n.value);
}

std::optional<int> Address(CliContext& ctx, const std::string& text) {
    return Number(ctx, text, kFirstAddress, kLastAddress);
}

// Register numbers, counts and coils go to the master as they are: it refuses what is out of its
// ranges with "Illegal transmit data." before anything is sent.
std::optional<int> AnyInt(CliContext& ctx, const std::string& text) {
    return Number(ctx, text, INT_MIN, INT_MAX);
}

int Retries(const CliContext& ctx, int fallback) {
    return ctx.invocation.line.retries.value_or(fallback);
}

// The caller's report of a failed exchange, as everywhere in the program.
int Failed(CliContext& ctx, ModbusResult result) {
    ctx.comm->ShowCommError(result, "", false, kNoOwner);
    ctx.comm->ShowExceptionError(result, "", kNoOwner);
    return kCliFailed;
}

void PrintLines(CliContext& ctx, const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        ctx.out << line << '\n';
    ctx.out.flush();
}

int RunRead(CliContext& ctx) {
    const auto& args = ctx.invocation.args;
    const auto address = Address(ctx, args[0]);
    const auto reg = address ? AnyInt(ctx, args[1]) : std::nullopt;
    const auto count = reg ? AnyInt(ctx, args[2]) : std::nullopt;
    if (!count)
        return kCliUsage;
    const CliFormat format = ctx.invocation.format.value_or(CliFormat::S16);
    const int retries = Retries(ctx, kHandRetries);

    if (format == CliFormat::Float || format == CliFormat::Modicon) {
        std::vector<float> values(kMaxFloatCount);
        const ModbusResult result =
            format == CliFormat::Float
                ? ctx.comm->ReadFloats(*address, *reg, *count, Exchange::Poll(retries),
                                       values.data())
                : ctx.comm->ReadModiconFloats(*address, *reg, *count, Exchange::Poll(retries),
                                              values.data());
        if (result != kModbusOk)
            return Failed(ctx, result);
        for (int i = 0; i < *count; ++i)
            ctx.out << FormatFloatValue(values[static_cast<std::size_t>(i)]) << '\n';
        ctx.out.flush();
        return kCliOk;
    }

    const int perValue = FormatInfo(format).registersPerValue;
    // A count the master cannot take stays one it refuses, however large it was typed.
    const int registerCount = (*count < 1 || *count > kMaxRegisterCount)
                                  ? std::clamp(*count, 0, kMaxRegisterCount + 1)
                                  : *count * perValue;
    std::vector<std::uint16_t> registers(kMaxRegisterCount);
    const ModbusResult result = ctx.comm->ReadRegisters(*address, *reg, registerCount,
                                                        Exchange::Poll(retries), registers.data());
    if (result != kModbusOk)
        return Failed(ctx, result);
    PrintLines(ctx,
               FormatRegisterValues(format, registers.data(), static_cast<std::size_t>(*count)));
    return kCliOk;
}

int RunWrite(CliContext& ctx) {
    const auto& args = ctx.invocation.args;
    const auto address = Address(ctx, args[0]);
    const auto reg = address ? AnyInt(ctx, args[1]) : std::nullopt;
    if (!reg)
        return kCliUsage;
    const CliFormat format = ctx.invocation.format.value_or(CliFormat::S16);
    const int retries = Retries(ctx, kHandRetries);
    const std::vector<std::string> texts(args.begin() + 2, args.end());

    if (format == CliFormat::Float || format == CliFormat::Modicon) {
        std::vector<float> values;
        for (const auto& text : texts) {
            const EnteredValue entered = ParseEnteredValue(text, ctx.services.prompter, kNoOwner);
            if (!entered.ok)
                return kCliUsage;
            values.push_back(entered.value);
        }
        const int count = static_cast<int>(values.size());
        const ModbusResult result =
            format == CliFormat::Float
                ? ctx.comm->WriteFloats(*address, *reg, count, Exchange::Poll(retries),
                                        values.data())
                : ctx.comm->WriteModiconFloats(*address, *reg, count, Exchange::Poll(retries),
                                               values.data());
        return result == kModbusOk ? kCliOk : Failed(ctx, result);
    }

    std::vector<std::uint16_t> registers;
    for (const auto& text : texts) {
        const CliRegisters value = ParseRegisterValue(format, text);
        if (!value.Ok()) {
            ShowMessage(ctx.services.prompter, value.messageId);
            return kCliUsage;
        }
        registers.insert(registers.end(), value.registers.begin(), value.registers.end());
    }
    // One register goes as a single write, as the communication tester sends it.
    const ModbusResult result =
        registers.size() == 1
            ? ctx.comm->WriteRegister(*address, *reg, registers[0], Exchange::Poll(retries))
            : ctx.comm->WriteRegisters(*address, *reg, static_cast<int>(registers.size()),
                                       Exchange::Poll(retries), registers.data());
    return result == kModbusOk ? kCliOk : Failed(ctx, result);
}

int RunCoil(CliContext& ctx) {
    const auto& args = ctx.invocation.args;
    const auto address = Address(ctx, args[0]);
    const auto coil = address ? AnyInt(ctx, args[1]) : std::nullopt;
    if (!coil)
        return kCliUsage;
    if (args[2] != "on" && args[2] != "off")
        return UsageError(ctx.err, "a coil is forced on or off, not '" + args[2] + "'");
    const ModbusResult result = ctx.comm->WriteCoil(*address, *coil, args[2] == "on",
                                                    Exchange::Poll(Retries(ctx, kHandRetries)));
    return result == kModbusOk ? kCliOk : Failed(ctx, result);
}

int RunScan(CliContext& ctx) {
    int first = kFirstAddress;
    int last = kLastAddress;
    if (!ctx.invocation.args.empty()) {
        const std::string& range = ctx.invocation.args[0];
        const auto dash = range.find('-', 1);
        const auto from = Address(ctx, range.substr(0, dash));
        const auto to = from ? Address(ctx, dash == std::string::npos ? range.substr(0, dash)
                                                                      : range.substr(dash + 1))
                             : std::nullopt;
        if (!to)
            return kCliUsage;
        if (*to < *from) {
            ShowMessage(ctx.services.prompter, kOutOfRangeId);
            return kCliUsage;
        }
        first = *from;
        last = *to;
    }
    // As the line search asks: the type register, silently; with the short timeout of the
    // main list's polling, so that a line of absent addresses is crossed quickly.
    const int retries = Retries(ctx, kScanRetries);
    for (int address = first; address <= last; ++address) {
        std::uint16_t type = 0;
        const ModbusResult result = ctx.comm->ReadRegisters(
            address, reg::kType, 1, Exchange::Silent(retries, ctx.comm->PollTimeout()), &type);
        if (result == kModbusOk) {
            ctx.out << address << '\n';
            ctx.out.flush();
        } else if (result == kNoPort || result == kTransmitError) {
            return Failed(ctx, result); // the line itself has gone
        }
    }
    return kCliOk;
}

int RunViewFile(CliContext& ctx) {
    std::string text;
    if (ListSetUpFile(ctx.invocation.args[0], ctx.services.prompter, text) != SetUpFileResult::Ok)
        return kCliFailed;
    ctx.out << text;
    if (!text.empty() && text.back() != '\n')
        ctx.out << '\n';
    ctx.out.flush();
    return kCliOk;
}

std::vector<CliCommand> MakeCommands() {
    std::vector<CliCommand> commands = {
        {"read", "read ADDR REG COUNT [--format FORMAT]", "read COUNT values from register REG on",
         "Reads COUNT values from the holding register REG (40001-49999) of the instrument at\n"
         "ADDR (1-247) and writes them one a line. A value takes one register, two (s32, float,\n"
         "modicon) or three (scaled). The format is s16 unless --format says otherwise.\n",
         3, 3, true, true, RunRead},
        {"write", "write ADDR REG VALUE... [--format FORMAT]",
         "write values to registers from REG on",
         "Writes the values to the registers from REG (40001-49999) on of the instrument at ADDR\n"
         "(1-247). A single register value goes out as one single-register write, anything more\n"
         "as one multiple-register write. The format is s16 unless --format says otherwise.\n",
         3, -1, true, true, RunWrite},
        {"coil", "coil ADDR COIL on|off", "force a coil on or off",
         "Forces coil COIL (from 1) of the instrument at ADDR (1-247) on or off. An instrument\n"
         "command is a coil forced on.\n",
         3, 3, true, false, RunCoil},
        {"scan", "scan [FIRST-LAST]", "list the addresses that answer",
         "Asks every address from FIRST to LAST (1-247 when not given) for its type register and\n"
         "writes each address that answers, one a line. Retries are 0 unless --retries says\n"
         "otherwise; the receive timeout is the short one of the main list's polling.\n",
         0, 1, true, false, RunScan},
        {"view", "view FILE", "list a set-up file",
         "Writes the listing of a set-up file (.orv, .miv, .pel, .zun) as it is printed:\n"
         "instrument information, optional information and set-up data. No line is opened.\n",
         1, 1, false, false, RunViewFile},
    };
    const std::vector<CliCommand> upgrade = UpgradeCliCommands();
    commands.insert(commands.end(), upgrade.begin(), upgrade.end());
    return commands;
}

const std::vector<CliCommand>& Commands() {
    static const std::vector<CliCommand> commands = MakeCommands();
    return commands;
}

const CliCommand* FindCommand(const std::string& name) {
    for (const auto& command : Commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

std::string OptionsHelp() {
    std::string text =
        "Line options (the saved line parameters when not given; nothing is stored):\n"
        "  --port DEVICE     serial device, e.g. /dev/ttyUSB0\n"
        "  --baud RATE       300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200\n"
        "  --parity N|E|O    none, even or odd\n"
        "  --timeout MS      additional receive timeout, 0-1000 ms\n"
        "  --retries N       further attempts after the first, 0-255\n"
        "  --echo            the adapter hands back what it sends (some RS-485 adapters)\n"
        "  --trace           every frame sent and received, decoded, on standard error\n"
        "Formats (--format):\n";
    for (const auto& format : CliFormats()) {
        std::string name = format.name;
        name.resize(10, ' ');
        text += "  " + name + format.description + "\n";
    }
    return text;
}

void ApplyLineOptions(const CliLineOptions& options, CCommSetup& setup) {
    if (options.port)
        setup.SetPortName(*options.port);
    if (options.baudRate) {
        const auto* rate =
            std::find(std::begin(kBaudRates), std::end(kBaudRates), *options.baudRate);
        setup.SetBaudChoice(static_cast<int>(rate - std::begin(kBaudRates)));
    }
    if (options.parityChoice)
        setup.SetParityChoice(*options.parityChoice);
    if (options.additionalTimeoutMs)
        setup.SetAdditionalTimeoutMs(static_cast<unsigned>(*options.additionalTimeoutMs));
    if (options.adapterEchoes)
        setup.SetAdapterEchoes(true);
}

} // namespace

int CliUsageError(std::ostream& err, const std::string& problem) {
    return UsageError(err, problem);
}

std::optional<int> CliAddress(CliContext& ctx, const std::string& text) {
    return Address(ctx, text);
}

std::string CliUsage() {
    std::string text = std::string("Usage: ") + kProgram + " COMMAND ARGUMENTS [OPTIONS]\n" +
                       "Talks Modbus RTU to the instruments on the serial line.\n\nCommands:\n";
    for (const auto& command : Commands()) {
        std::string synopsis = command.synopsis;
        synopsis.resize(std::max<std::size_t>(synopsis.size() + 2, 44), ' ');
        text += "  " + synopsis + command.summary + "\n";
    }
    text += "\n" + OptionsHelp() +
            "\nResults go to standard output, one a line; failures to standard error.\n"
            "Exit status: 0 done, 1 the port, the line or the instrument failed, 2 the command\n"
            "line was refused.\n" +
            kProgram + " COMMAND --help tells more about a command.\n";
    return text;
}

std::string CliCommandHelp(const std::string& name) {
    const CliCommand* command = FindCommand(name);
    if (command == nullptr)
        return {};
    std::string text =
        std::string("Usage: ") + kProgram + " " + command->synopsis + "\n" + command->details;
    if (command->usesLine)
        text += "\n" + OptionsHelp();
    return text;
}

int RunCli(const std::vector<std::string>& args, CliServices& services, std::ostream& out,
           std::ostream& err) {
    const CliParseResult parsed = ParseCliArguments(args);
    if (parsed.messageId != 0) {
        ShowMessage(services.prompter, parsed.messageId);
        return kCliUsage;
    }
    if (!parsed.usageError.empty())
        return UsageError(err, parsed.usageError);
    const CliInvocation& inv = parsed.invocation;

    // "help", "help COMMAND", "--help", "COMMAND --help".
    if (inv.command.empty() || inv.command == "help") {
        const std::string topic = inv.args.empty() ? "" : inv.args[0];
        if (topic.empty() || FindCommand(topic) == nullptr) {
            if (!topic.empty())
                return UsageError(err, "unknown command '" + topic + "'");
            // Without any command the help is the answer to a misuse.
            if (inv.command.empty() && !inv.help) {
                err << CliUsage();
                return kCliUsage;
            }
            out << CliUsage();
            return kCliOk;
        }
        out << CliCommandHelp(topic);
        return kCliOk;
    }
    const CliCommand* command = FindCommand(inv.command);
    if (command == nullptr)
        return UsageError(err, "unknown command '" + inv.command + "'");
    if (inv.help) {
        out << CliCommandHelp(command->name);
        return kCliOk;
    }
    const int count = static_cast<int>(inv.args.size());
    if (count < command->minArgs || (command->maxArgs >= 0 && count > command->maxArgs))
        return UsageError(err, std::string("usage: ") + kProgram + " " + command->synopsis);
    if (inv.format && !command->takesFormat)
        return UsageError(err, std::string(command->name) + " takes no --format");
    if ((inv.address || inv.yes || inv.demoKeys) && !command->asks)
        return UsageError(err,
                          std::string(command->name) + " takes no --address, --yes or --demo-keys");

    CliContext ctx{inv, services, out, err, nullptr};
    if (!command->usesLine)
        return command->run(ctx);

    CCommSetup setup(services.settings, services.ports);
    ApplyLineOptions(inv.line, setup);
    CliQuestionPrompter questions(services.prompter, services.terminal, err, inv.yes);
    CSerialComm comm(setup, services.line, services.clock,
                     command->asks ? questions : services.prompter);
    // The trace prints each line as it comes; the ring needs to hold none of them.
    TrafficCapture trace(services.clock, 1);
    if (inv.trace) {
        trace.SetSink([&err](const std::string& line) { err << line << '\n'; });
        comm.SetTrafficListener(&trace);
    }
    if (comm.OpenPort() != 1)
        return kCliFailed; // the reason has been shown
    ctx.comm = &comm;
    const int status = command->run(ctx);
    comm.SetTrafficListener(nullptr);
    if (questions.Refused())
        return UsageError(err, std::string(command->name) +
                                   " asks before it acts: answer on a terminal, or give --yes");
    return status;
}

} // namespace pondix
