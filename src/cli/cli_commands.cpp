/*
 * Builds pondix-cli's command table and carries out one run of it. RunCli parses the arguments,
 * answers help requests, finds the command's row, refuses a wrong argument count or an option
 * group the row does not take, and calls the row's check before anything touches the line. Only a
 * row with usesLine gets a CCommSetup from the saved settings and the line options, an opened
 * CSerialComm and, with --trace, a traffic capture whose per-address table follows the run. The
 * check functions here fill ctx.arguments and their run functions read them back, so each run
 * assumes its check returned kCliOk.
 */
#include "cli/cli_commands.h"

#include "cli/cli_command_line.h"
#include "cli/cli_command_table.h"
#include "cli/cli_formats.h"
#include "cli/cli_prompter.h"
#include "comm/bus_address.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "comm/traffic_capture.h"
#include "files/setup_file_listing.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "procedure/procedure.h"
#include "resources/string_table.h"
#include "selection/line_finder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>

namespace pondix {

namespace {

constexpr const char* kProgram = "pondix-cli";
// The communication tester's retries for exchanges by hand, and the line search's.
constexpr int kHandRetries = 2;
// Both are only fallbacks: Retries() takes --retries whenever it was given.
constexpr int kScanRetries = 0;
constexpr int kTrafficTableTitleId = 62000; // "Response times and errors per address"
constexpr int kNothingAnsweredId = 62119;   // "Nothing answered at any of the settings tried."
constexpr int kUseSettingId = 62122;        // "To use it: %1"

// Every refusal of the command line ends here: one line naming the problem, one pointing at
// --help. It returns kCliUsage so that a check can end with "return UsageError(...)".
int UsageError(std::ostream& err, const std::string& problem) {
    err << kProgram << ": " << problem << "\nTry '" << kProgram << " --help'.\n";
    return kCliUsage;
}

// Shows a string table message through the prompter with no owner; the write check uses it for the
// message id that ParseRegisterValue hands back.
void ShowMessage(Prompter& prompter, int messageId) {
    prompter.ShowError(kNoOwner, LoadString(messageId));
}

// RangeText(1, 247) gives "1-247", the form every range refusal uses.
std::string RangeText(long long min, long long max) {
    return std::to_string(min) + "-" + std::to_string(max);
}

// Parses a whole number in [min, max] with ParseCliNumber. On failure it shows, for instance, with
// name COUNT, range 1-10, condition "with --format s32" and text "12", the line "COUNT must be
// 1-10 with --format s32, not '12'". The nullopt tells the caller that the refusal has already
// been shown.
std::optional<int> Argument(CliContext& ctx, const std::string& name, const std::string& text,
                            int min, int max, const std::string& condition = "") {
    const CliNumber n = ParseCliNumber(text, min, max);
    if (n.Ok())
        return static_cast<int>(n.value);
    UsageError(ctx.err, name + " must be " + RangeText(min, max) +
                            (condition.empty() ? "" : " " + condition) + ", not '" + text + "'");
    return std::nullopt;
}

// Positional instrument address, always named ADDR in its refusal.
std::optional<int> Address(CliContext& ctx, const std::string& text) {
    return Argument(ctx, "ADDR", text, kFirstAddress, kLastAddress);
}

// Names the format only when --format was given, so a refusal under the default s16 carries no
// condition.
std::string FormatCondition(const CliContext& ctx) {
    return ctx.invocation.format
               ? std::string("with --format ") + FormatInfo(*ctx.invocation.format).name
               : std::string();
}

// Float and Modicon have read and write calls of their own that take floats; every other format
// travels as raw registers.
bool IsFloatFormat(CliFormat format) {
    return format == CliFormat::Float || format == CliFormat::Modicon;
}

// The most values one exchange carries in the format.
int MaxValues(CliFormat format) {
    // Floats are capped by kMaxFloatCount. Other formats divide the register limit by the
    // registers one value takes, with integer division, so a format of three registers per value
    // allows a third of kMaxRegisterCount, rounded down.
    return IsFloatFormat(format) ? kMaxFloatCount
                                 : kMaxRegisterCount / FormatInfo(format).registersPerValue;
}

// The caller's fallback is kHandRetries for read, write and coil, and kScanRetries for the plain
// scan.
int Retries(const CliContext& ctx, int fallback) {
    return ctx.invocation.line.retries.value_or(fallback);
}

// The caller's report of a failed exchange, as everywhere in the program.
int Failed(CliContext& ctx, ModbusResult result) {
    // The same result goes to both report calls, the communication error one and the exception
    // reply one.
    ctx.comm->ShowCommError(result, "", false, kNoOwner);
    ctx.comm->ShowExceptionError(result, "", kNoOwner);
    return kCliFailed;
}

// Flushed once after the whole batch, not after each line.
void PrintLines(CliContext& ctx, const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        ctx.out << line << '\n';
    ctx.out.flush();
}

// ADDR and REG, the first two arguments of read and write.
bool CheckAddressAndRegister(CliContext& ctx) {
    const auto& args = ctx.invocation.args;
    // REG is parsed only when ADDR passed, so a bad line shows one refusal, not two. The nullopt
    // in reg then stands for either failure. Needs at least two arguments, which the rows' minArgs
    // of 3 ensure.
    const auto address = Address(ctx, args[0]);
    const auto reg =
        address ? Argument(ctx, "REG", args[1], kFirstRegister, kLastRegister) : std::nullopt;
    if (!reg)
        return false;
    ctx.arguments.address = *address;
    ctx.arguments.first = *reg;
    return true;
}

// Fills address, first and count; the upper bound of COUNT depends on the format.
int CheckRead(CliContext& ctx) {
    if (!CheckAddressAndRegister(ctx))
        return kCliUsage;
    const CliFormat format = ctx.invocation.format.value_or(CliFormat::S16);
    // A valid count keeps count times registersPerValue within kMaxRegisterCount and a float count
    // within kMaxFloatCount, the sizes of RunRead's buffers.
    const auto count =
        Argument(ctx, "COUNT", ctx.invocation.args[2], 1, MaxValues(format), FormatCondition(ctx));
    if (!count)
        return kCliUsage;
    ctx.arguments.count = *count;
    return kCliOk;
}

int RunRead(CliContext& ctx) {
    const CliArguments& a = ctx.arguments;
    const CliFormat format = ctx.invocation.format.value_or(CliFormat::S16);
    const int retries = Retries(ctx, kHandRetries);

    // Float formats read into a buffer sized for the largest exchange and print only the first
    // a.count values.
    if (IsFloatFormat(format)) {
        std::vector<float> values(kMaxFloatCount);
        const ModbusResult result =
            format == CliFormat::Float
                ? ctx.comm->ReadFloats(a.address, a.first, a.count, Exchange::Poll(retries),
                                       values.data())
                : ctx.comm->ReadModiconFloats(a.address, a.first, a.count, Exchange::Poll(retries),
                                              values.data());
        if (result != kModbusOk)
            return Failed(ctx, result);
        for (int i = 0; i < a.count; ++i)
            ctx.out << FormatFloatValue(values[static_cast<std::size_t>(i)]) << '\n';
        ctx.out.flush();
        return kCliOk;
    }

    std::vector<std::uint16_t> registers(kMaxRegisterCount);
    // The registers asked for are the values times the registers per value; 4 s32 values, for
    // example, read 8 registers. FormatRegisterValues turns them back into a.count lines.
    const ModbusResult result =
        ctx.comm->ReadRegisters(a.address, a.first, a.count * FormatInfo(format).registersPerValue,
                                Exchange::Poll(retries), registers.data());
    if (result != kModbusOk)
        return Failed(ctx, result);
    PrintLines(ctx,
               FormatRegisterValues(format, registers.data(), static_cast<std::size_t>(a.count)));
    return kCliOk;
}

int CheckWrite(CliContext& ctx) {
    if (!CheckAddressAndRegister(ctx))
        return kCliUsage;
    const auto& args = ctx.invocation.args;
    const CliFormat format = ctx.invocation.format.value_or(CliFormat::S16);
    // The values are the arguments after ADDR and REG. maxArgs is -1 for write, so this is the
    // only upper limit; minArgs 3 guarantees at least one value.
    const auto values = static_cast<int>(args.size()) - 2;
    // With s16 and no --format, too many values give "VALUE may be given 1-N times, not M" with no
    // format condition.
    if (values > MaxValues(format)) {
        const std::string condition = FormatCondition(ctx);
        UsageError(ctx.err, "VALUE may be given 1-" + std::to_string(MaxValues(format)) + " times" +
                                (condition.empty() ? "" : " " + condition) + ", not " +
                                std::to_string(values));
        return kCliUsage;
    }
    // The values themselves get the system's own value check and its messages.
    for (auto text = args.begin() + 2; text != args.end(); ++text) {
        // ParseEnteredValue shows its own refusal through the prompter, so only the status is
        // returned here.
        if (IsFloatFormat(format)) {
            const EnteredValue entered = ParseEnteredValue(*text, ctx.services.prompter, kNoOwner);
            if (!entered.ok)
                return kCliUsage;
            ctx.arguments.floats.push_back(entered.value);
            continue;
        }
        // One text may give several registers, depending on the format; they are appended in
        // argument order, so registers is the values' registers laid end to end.
        const CliRegisters value = ParseRegisterValue(format, *text);
        if (!value.Ok()) {
            ShowMessage(ctx.services.prompter, value.messageId);
            return kCliUsage;
        }
        ctx.arguments.registers.insert(ctx.arguments.registers.end(), value.registers.begin(),
                                       value.registers.end());
    }
    return kCliOk;
}

int RunWrite(CliContext& ctx) {
    CliArguments& a = ctx.arguments;
    const CliFormat format = ctx.invocation.format.value_or(CliFormat::S16);
    const Exchange how = Exchange::Poll(Retries(ctx, kHandRetries));

    if (IsFloatFormat(format)) {
        // The float count comes from the parsed values, which CheckWrite already kept within
        // MaxValues.
        const int count = static_cast<int>(a.floats.size());
        const ModbusResult result =
            format == CliFormat::Float
                ? ctx.comm->WriteFloats(a.address, a.first, count, how, a.floats.data())
                : ctx.comm->WriteModiconFloats(a.address, a.first, count, how, a.floats.data());
        return result == kModbusOk ? kCliOk : Failed(ctx, result);
    }
    // One register goes as a single write, as the communication tester sends it.
    const ModbusResult result =
        a.registers.size() == 1
            ? ctx.comm->WriteRegister(a.address, a.first, a.registers[0], how)
            : ctx.comm->WriteRegisters(a.address, a.first, static_cast<int>(a.registers.size()),
                                       how, a.registers.data());
    // A single s16 value takes the single-register branch, while one s32 value gives two registers
    // and goes as a multiple-register write.
    return result == kModbusOk ? kCliOk : Failed(ctx, result);
}

// Checks ADDR, then COIL from 1 to kMaxCoil, then the state word, stopping at the first refusal.
int CheckCoil(CliContext& ctx) {
    const auto& args = ctx.invocation.args;
    const auto address = Address(ctx, args[0]);
    const auto coil = address ? Argument(ctx, "COIL", args[1], 1, kMaxCoil) : std::nullopt;
    if (!coil)
        return kCliUsage;
    // Only the exact lowercase words "on" and "off" are accepted.
    if (args[2] != "on" && args[2] != "off")
        return UsageError(ctx.err, "a coil is forced on or off, not '" + args[2] + "'");
    ctx.arguments.address = *address;
    ctx.arguments.first = *coil;
    ctx.arguments.on = args[2] == "on";
    return kCliOk;
}

int RunCoil(CliContext& ctx) {
    const CliArguments& a = ctx.arguments;
    const ModbusResult result =
        ctx.comm->WriteCoil(a.address, a.first, a.on, Exchange::Poll(Retries(ctx, kHandRetries)));
    return result == kModbusOk ? kCliOk : Failed(ctx, result);
}

// The full range is set first, so a plain "scan" with no range, and "--any-line" with neither
// --from nor --to, both cover every address.
int CheckScan(CliContext& ctx) {
    ctx.arguments.address = kFirstAddress;
    ctx.arguments.last = kLastAddress;
    const CliInvocation& inv = ctx.invocation;
    // With --any-line a positional range is refused; the range comes from --from and --to through
    // CheckAddressRange.
    if (inv.anyLine) {
        if (!inv.args.empty())
            return UsageError(ctx.err, "scan --any-line takes its range as --from A --to B");
        return CheckAddressRange(ctx);
    }
    // The reverse rule: --from and --to are refused on the plain scan even though the row takes
    // them for --any-line.
    if (inv.from || inv.to)
        return UsageError(ctx.err, "--from and --to go with scan --any-line");
    if (ctx.invocation.args.empty())
        return kCliOk;
    const std::string& range = ctx.invocation.args[0];
    // The search starts after the first character. For "10-20" dash is 2, giving FIRST "10" and
    // LAST "20". For "5" there is no dash, so LAST is the whole text and the range is the single
    // address 5.
    const auto dash = range.find('-', 1);
    const auto from = Argument(ctx, "FIRST", range.substr(0, dash), kFirstAddress, kLastAddress);
    // LAST's minimum is FIRST, so "20-10" is refused as a LAST out of range.
    const auto to =
        from ? Argument(ctx, "LAST", dash == std::string::npos ? range : range.substr(dash + 1),
                        *from, kLastAddress)
             : std::nullopt;
    if (!to)
        return kCliUsage;
    ctx.arguments.address = *from;
    ctx.arguments.last = *to;
    return kCliOk;
}

// Every baud rate and parity over the range: progress on standard error, each setting at which
// something answered on standard output with what answered and the options that choose it.
int RunAnyLineScan(CliContext& ctx) {
    // The finder works over the range that CheckScan stored in address and last.
    CLineFinder finder(*ctx.comm, ctx.arguments.address, ctx.arguments.last);
    std::string shownSetting;
    // Writes a line only when the setting in the first field text changes, so repeated progress
    // calls within one setting give one line, with the time left from StatusText when it is not
    // empty.
    const auto progress = [&](const CProcedure&) {
        const std::string setting = finder.FieldTexts().front();
        if (setting == shownSetting)
            return;
        shownSetting = setting;
        const std::string left = finder.StatusText();
        ctx.err << setting << (left.empty() ? "" : "  (" + left + ")") << '\n';
        ctx.err.flush();
    };
    // Called once before RunProcedure, so the first setting appears before the procedure reports
    // any progress.
    progress(finder);
    const ProcedureEnd end = RunProcedure(finder, ctx.services.clock, progress);
    if (end == ProcedureEnd::Failed)
        return kCliFailed; // the port could not be opened: said already
    // For each result: its setting, its lines indented, then the options that choose it.
    for (const LineSettingResult& result : finder.Results()) {
        ctx.out << LineSettingText(result.setting) << '\n';
        for (const std::string& line : LineSettingResultLines(result))
            ctx.out << "  " << line << '\n';
        ctx.out << "  "
                << FillArguments(LoadString(kUseSettingId), {LineSettingOptions(result.setting)})
                << '\n';
    }
    // An empty result list still ends with a line on standard output.
    if (finder.Results().empty())
        ctx.out << LoadString(kNothingAnsweredId) << '\n';
    ctx.out.flush();
    return kCliOk;
}

int RunScan(CliContext& ctx) {
    if (ctx.invocation.anyLine)
        return RunAnyLineScan(ctx);
    // As the line search asks: the type register, silently; with the short timeout of the
    // main list's polling, so that a line of absent addresses is crossed quickly.
    const int retries = Retries(ctx, kScanRetries);
    // Inclusive of last; addresses are written as they answer and flushed at once, so a pipe sees
    // each one immediately.
    for (int address = ctx.arguments.address; address <= ctx.arguments.last; ++address) {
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

// Streams the listing piece by piece and remembers the last character written, so the output
// always ends with a newline.
int RunViewFile(CliContext& ctx) {
    const std::string& path = ctx.invocation.args[0];
    FileMessagePrompter prompter(ctx.services.prompter, path);
    // Starting at '\n' means an empty listing gets no extra newline.
    char last = '\n';
    const SetUpFileResult result =
        ListSetUpFile(path, prompter, [&ctx, &last](std::string_view piece) {
            if (piece.empty())
                return;
            last = piece.back();
            // On a terminal, control characters are escaped by TerminalSafeText; into a pipe or
            // file the bytes go unchanged.
            if (ctx.services.outIsTerminal)
                ctx.out << TerminalSafeText(piece);
            else
                ctx.out << piece;
        });
    if (result != SetUpFileResult::Ok)
        return kCliFailed;
    if (last != '\n')
        ctx.out << '\n';
    ctx.out.flush();
    return kCliOk;
}

// Rows follow CliCommand's field order: name, synopsis, summary, details, minArgs, maxArgs,
// usesLine, takesFormat, check, run, then asks, lineFailure and options where a row sets them. Row
// order is the order of the command list in CliUsage.
std::vector<CliCommand> MakeCommands() {
    std::vector<CliCommand> commands = {
        {"read", "read ADDR REG COUNT [--format FORMAT]", "read COUNT values from register REG on",
         "Reads COUNT values from the holding register REG (40001-49999) of the\n"
         "instrument at ADDR (1-247) and writes them one a line. A value takes one\n"
         "register, two (s32, float, modicon) or three (scaled). The format is s16 unless\n"
         "--format says otherwise.\n",
         3, 3, true, true, CheckRead, RunRead},
        {"write", "write ADDR REG VALUE... [--format FORMAT]",
         "write values to registers from REG on",
         "Writes the values to the registers from REG (40001-49999) on of the instrument\n"
         "at ADDR (1-247). A single register value goes out as one single-register write,\n"
         "anything more as one multiple-register write. The format is s16 unless --format\n"
         "says otherwise.\n",
         3, -1, true, true, CheckWrite, RunWrite},
        {"coil", "coil ADDR COIL on|off", "force a coil on or off",
         "Forces coil COIL (from 1) of the instrument at ADDR (1-247) on or off. An\n"
         "instrument command is a coil forced on.\n",
         3, 3, true, false, CheckCoil, RunCoil},
        {"scan", "scan [FIRST-LAST] | scan --any-line [--from A --to B]",
         "list the addresses that answer, or find the line's settings",
         "Asks every address from FIRST to LAST (1-247 when not given) for its type\n"
         "register and writes each address that answers, one a line. Retries are 0 unless\n"
         "--retries says otherwise; the receive timeout is the short one of the main\n"
         "list's polling.\n"
         "With --any-line the line's settings are found: the addresses from A to B\n"
         "(1-247 when not given) are asked at every baud rate (9600, 19200, 38400,\n"
         "115200, 57600, 4800, 2400, 1200, 600, 300) and parity (none, even, odd), once\n"
         "each, with the short timeout. Each setting at which something answered is\n"
         "written with the instruments found (type and serial number), broken replies\n"
         "(two instruments on one address) and exception replies (a gateway answering\n"
         "every address), and the options that choose it. Progress and the time left go\n"
         "to standard error.\n",
         0, 1, true, false, CheckScan, RunScan, false, kCliFailed, kCliAnyLine | kCliAddressRange},
        {"view", "view FILE", "list a set-up file",
         "Writes the listing of a set-up file (.orv, .miv, .pel, .zun) as it is printed:\n"
         "instrument information, optional information and set-up data. No line is opened.\n",
         1, 1, false, false, nullptr, RunViewFile},
    };
    // Rows of the other files are appended after these. FindCommand returns the first row of a
    // name, so a later row with a repeated name would never be reached.
    const std::vector<CliCommand> upgrade = UpgradeCliCommands();
    commands.insert(commands.end(), upgrade.begin(), upgrade.end());
    const std::vector<CliCommand> files = SetUpFileCliCommands();
    const std::vector<CliCommand> log = LogCliCommands();
    commands.insert(commands.end(), files.begin(), files.end());
    commands.insert(commands.end(), log.begin(), log.end());
    const std::vector<CliCommand> check = CheckCliCommands();
    commands.insert(commands.end(), check.begin(), check.end());
    const std::vector<CliCommand> report = ReportCliCommands();
    commands.insert(commands.end(), report.begin(), report.end());
    return commands;
}

// Built once on first use and kept for the program's life, so the row pointers FindCommand returns
// stay valid.
const std::vector<CliCommand>& Commands() {
    static const std::vector<CliCommand> commands = MakeCommands();
    return commands;
}

// Linear search by exact name; nullptr when the name is unknown.
const CliCommand* FindCommand(const std::string& name) {
    for (const auto& command : Commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

// The line options part of the help, shared by the general usage and by each line command's help,
// followed by the format list.
std::string OptionsHelp() {
    std::string text =
        "Line options (the saved line parameters when not given; nothing is stored):\n"
        "  --port DEVICE     serial device, e.g. /dev/ttyUSB0, or tcp://HOST:PORT for a\n"
        "                    line through a serial device server (TCP port 1-65535),\n"
        "                    or mbtcp://HOST[:PORT] for instruments behind a Modbus TCP\n"
        "                    gateway (TCP port 502 when not given)\n"
        "  --baud RATE       300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or\n"
        "                    115200\n"
        "  --parity N|E|O    none, even or odd\n"
        "  --timeout MS      additional receive timeout, 0-1000 ms\n"
        "  --retries N       further attempts after the first, 0-255\n"
        "  --echo            the adapter hands back what it sends (some RS-485 adapters)\n"
        "  --trace           every frame sent and received, decoded, on standard error,\n"
        "                    and at the end response times and errors per address\n"
        "Formats (--format):\n";
    for (const auto& format : CliFormats()) {
        std::string name = format.name;
        // Pads each format name to 10 columns to line up the descriptions; a longer name would be
        // cut to 10.
        name.resize(10, ' ');
        text += "  " + name + format.description + "\n";
    }
    return text;
}

// Only options that were given are applied, so every other line parameter keeps its saved value.
void ApplyLineOptions(const CliLineOptions& options, CCommSetup& setup) {
    if (options.port)
        setup.SetPortName(*options.port);
    if (options.baudRate) {
        // The setup stores the baud rate as its index in kBaudRates.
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

// These wrappers expose the file's private helpers to the command files of other subsystems.
int CliUsageError(std::ostream& err, const std::string& problem) {
    return UsageError(err, problem);
}

std::optional<int> CliArgument(CliContext& ctx, const std::string& name, const std::string& text,
                               int min, int max, const std::string& condition) {
    return Argument(ctx, name, text, min, max, condition);
}

// --to's minimum is the --from value. --from 10 alone gives 10-247, --to 5 alone gives 1-5, and
// --from 10 --to 5 is refused; --to is not parsed once --from failed.
int CheckAddressRange(CliContext& ctx) {
    const CliInvocation& inv = ctx.invocation;
    const auto from = inv.from ? Argument(ctx, "--from", *inv.from, kFirstAddress, kLastAddress)
                               : std::optional<int>(kFirstAddress);
    const auto to = !from    ? std::nullopt
                    : inv.to ? Argument(ctx, "--to", *inv.to, *from, kLastAddress)
                             : std::optional<int>(kLastAddress);
    if (!to)
        return kCliUsage;
    ctx.arguments.address = *from;
    ctx.arguments.last = *to;
    return kCliOk;
}

int CheckAddressOption(CliContext& ctx) {
    // The absence of --address is refused here, naming the command, before the value is parsed.
    if (!ctx.invocation.address)
        return CliUsageError(ctx.err, ctx.invocation.command + " needs --address N");
    const auto address = CliAddress(ctx, "--address", *ctx.invocation.address);
    if (!address)
        return kCliUsage;
    ctx.arguments.address = *address;
    return kCliOk;
}

std::optional<int> CliAddress(CliContext& ctx, const std::string& name, const std::string& text) {
    return Argument(ctx, name, text, kFirstAddress, kLastAddress);
}

std::string TerminalSafeText(std::string_view utf8) {
    constexpr unsigned char kDelete = 0x7F;
    constexpr unsigned char kC1Lead = 0xC2; // U+0080-U+009F are C2 80 - C2 9F in UTF-8
    constexpr unsigned char kC1Last = 0x9F;
    std::string safe;
    safe.reserve(utf8.size());
    char escape[8];
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == kDelete) {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            safe += escape;
        } else if (c == kC1Lead && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) <= kC1Last &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
            // Only the second byte is printed, since for this lead byte it equals the code point;
            // the index then skips it.
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          static_cast<unsigned>(static_cast<unsigned char>(utf8[i + 1])));
            safe += escape;
            ++i;
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

// The general help: each command's synopsis and summary, the line options, formats and exit
// statuses.
std::string CliUsage() {
    std::string text = std::string("Usage: ") + kProgram + " COMMAND ARGUMENTS [OPTIONS]\n" +
                       "Talks Modbus RTU to the instruments on the serial line.\n\nCommands:\n";
    // Each command on two lines, its synopsis and under it what it does: a synopsis and a
    // summary side by side would not fit in 80 columns.
    for (const auto& command : Commands())
        text += std::string("  ") + command.synopsis + "\n      " + command.summary + "\n";
    text += "\n" + OptionsHelp() +
            "\nResults go to standard output, one a line; failures to standard error.\n"
            "Exit status: 0 done, 1 the port, the line or the instrument failed, 2 the\n"
            "command line was refused.\n" +
            kProgram + " COMMAND --help tells more about a command.\n";
    return text;
}

// Empty for an unknown name. The line options are added only for commands that open the line.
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
    if (!parsed.usageError.empty())
        return UsageError(err, parsed.usageError);
    const CliInvocation& inv = parsed.invocation;

    // "help", "help COMMAND", "--help", "COMMAND --help".
    if (inv.command.empty() || inv.command == "help") {
        const std::string topic = inv.args.empty() ? "" : inv.args[0];
        // An unknown topic is a misuse; no topic gives the general help.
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
    // maxArgs -1 lifts the upper limit only; the refusal repeats the row's synopsis.
    if (count < command->minArgs || (command->maxArgs >= 0 && count > command->maxArgs))
        return UsageError(err, std::string("usage: ") + kProgram + " " + command->synopsis);
    // Each group of options a command may take, and whether the command's row takes it.
    const struct {
        bool given;
        bool taken;
        const char* names;
    } optionGroups[] = {
        {inv.format.has_value(), command->takesFormat, "--format"},
        {inv.address || inv.yes || inv.demoKeys, command->asks, "--address, --yes or --demo-keys"},
        {inv.anyLine, (command->options & kCliAnyLine) != 0, "--any-line"},
        {inv.from || inv.to, (command->options & kCliAddressRange) != 0, "--from or --to"},
        {inv.info || inv.all, (command->options & kCliInfoAndAll) != 0, "--info or --all"},
        {inv.interval || inv.count, (command->options & kCliIntervalAndCount) != 0,
         "--interval or --count"},
        {!inv.sets.empty() || inv.dryRun, (command->options & kCliSetAndDryRun) != 0,
         "--set or --dry-run"},
        {!inv.loads.empty() || inv.tolerance || inv.csv || inv.wait,
         (command->options & kCliTestWeights) != 0, "--load, --tolerance, --csv or --wait"},
        {inv.backup.has_value(), (command->options & kCliBackupFirst) != 0, "--backup"},
    };
    for (const auto& group : optionGroups) {
        if (group.given && !group.taken)
            return UsageError(err, std::string(command->name) + " takes no " + group.names);
    }

    // comm stays null until the port is open, so a check must not use the line.
    CliContext ctx{inv, services, out, err, nullptr};
    if (command->check) {
        if (const int status = command->check(ctx); status != kCliOk)
            return status;
    }
    // Commands without the line run straight after their check, with no port setup.
    if (!command->usesLine)
        return command->run(ctx);

    // A port given on the command line is used as it stands: the serial ports are not walked.
    CCommSetup setup = inv.line.port ? CCommSetup(services.settings, services.ports, *inv.line.port)
                                     : CCommSetup(services.settings, services.ports);
    ApplyLineOptions(inv.line, setup);
    // Used as the line's prompter only for rows that ask; others keep the services' prompter.
    // Refused() is read after the run either way.
    CliQuestionPrompter questions(services.prompter, services.terminal, err, inv.yes);
    CSerialComm comm(setup, services.line, services.clock,
                     command->asks ? questions : services.prompter);
    // The trace prints each line as it comes; the ring needs to hold none of them.
    TrafficCapture trace(services.clock, 1);
    if (inv.trace) {
        trace.SetSink([&err](const std::string& line) { err << line << '\n'; });
        comm.SetTrafficListener(&trace);
    }
    // The row's lineFailure is the status when the port does not open; the check has already
    // passed.
    if (!comm.OpenPort())
        return command->lineFailure; // the reason has been shown
    ctx.comm = &comm;
    const int status = command->run(ctx);
    // Detached before the trace table is written; trace is destroyed before comm, so comm must not
    // keep pointing at it.
    comm.SetTrafficListener(nullptr);
    if (inv.trace) {
        const std::vector<std::string> table = AddressTrafficTable(trace.Addresses());
        // The title is written only above a table that has lines.
        if (!table.empty())
            err << LoadString(kTrafficTableTitleId) << '\n';
        for (const std::string& line : table)
            err << line << '\n';
    }
    // A question refused for want of a terminal and --yes overrides the run's own status with
    // kCliUsage.
    if (questions.Refused())
        return UsageError(err, std::string(command->name) +
                                   " asks before it acts: answer on a terminal, or give --yes");
    return status;
}

} // namespace pondix
