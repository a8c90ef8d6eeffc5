#pragma once
// The rows of pondix-cli's command table and what a command's run function is given. The table
// lives in cli_commands.cpp; commands of a subsystem of their own (the software upgrade) bring
// their rows from their own file.
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

// A command's arguments as its check took them, before any line is opened.
struct CliArguments {
    int address = 0;
    int first = 0; // the register or the coil
    int count = 0; // values to read
    int last = 0;  // the last address of a scan
    bool on = false;
    std::vector<std::uint16_t> registers; // to write in a register format
    std::vector<float> floats;            // to write in a float format
    std::vector<int> addresses;           // the instruments of the live log
    int intervalMs = 0;
    int rounds = 0; // 0: until stopped
    // The check with test weights.
    std::vector<double> loads;
    double tolerance = 0.0;
    bool toleranceInDivisions = true;
    int waitSeconds = 0;
};

// What a command gets to work with.
struct CliContext {
    const CliInvocation& invocation;
    CliServices& services;
    std::ostream& out;
    std::ostream& err;
    CSerialComm* comm; // the open line, for commands that use it
    CliArguments arguments{};
};

// The options that only some commands take, one bit each, for a row's options. A row takes
// --format by takesFormat and --address, --yes and --demo-keys by asks.
inline constexpr unsigned kCliInfoAndAll = 1U << 0;       // --info TEXT, --all
inline constexpr unsigned kCliIntervalAndCount = 1U << 1; // --interval MS, --count N
inline constexpr unsigned kCliAnyLine = 1U << 2;          // --any-line
inline constexpr unsigned kCliSetAndDryRun = 1U << 3;     // --set LABEL=VALUE, --dry-run
inline constexpr unsigned kCliTestWeights = 1U << 4;      // --load, --tolerance, --csv, --wait
inline constexpr unsigned kCliBackupFirst = 1U << 5;      // --backup FILE
inline constexpr unsigned kCliAddressRange = 1U << 6;     // --from A, --to B

struct CliCommand {
    const char* name;
    const char* synopsis;
    const char* summary;
    const char* details;
    int minArgs;
    int maxArgs; // -1: no limit
    bool usesLine;
    bool takesFormat;
    // Takes the arguments apart before the line is opened: kCliOk, or kCliUsage with the refusal
    // shown, so that a misuse never sends a byte. Empty for a command that has nothing to check.
    std::function<int(CliContext&)> check;
    std::function<int(CliContext&)> run;
    // Takes --address, --yes and --demo-keys; its questions are asked on the terminal, answered
    // Yes by --yes, and refused on a run without a terminal.
    bool asks = false;
    // The status when the line cannot be opened (the reason has been shown).
    int lineFailure = kCliFailed;
    // The further options it takes (the kCli... bits above); any other is refused.
    unsigned options = 0;
};

// The general misuse message ("pondix-cli: ...", then where to find the help); returns kCliUsage.
int CliUsageError(std::ostream& err, const std::string& problem);
// A whole number argument of the command line within its range; a refusal that names the
// argument ("ADDR must be 1-247, not '0'") has been shown.
std::optional<int> CliArgument(CliContext& ctx, const std::string& name, const std::string& text,
                               int min, int max, const std::string& condition = "");
// The address range --from A --to B (1-247 for what is not given) into ctx.arguments' address and
// last: kCliOk, or kCliUsage with the refusal shown.
int CheckAddressRange(CliContext& ctx);
// The check of a command that needs --address N: kCliOk with the address in ctx.arguments, or
// kCliUsage with the refusal shown.
int CheckAddressOption(CliContext& ctx);
// An instrument address (1-247) of the command line; a refusal has been shown.
std::optional<int> CliAddress(CliContext& ctx, const std::string& name, const std::string& text);

// The software upgrade's commands (cli_upgrade_commands.cpp).
std::vector<CliCommand> UpgradeCliCommands();
// Backup, restore, comparison and editing of set-up files (cli_setup_file_commands.cpp).
std::vector<CliCommand> SetUpFileCliCommands();
// log: the live values of instruments as CSV lines.
std::vector<CliCommand> LogCliCommands();
// check: a scale checked with test weights (cli_check_command.cpp).
std::vector<CliCommand> CheckCliCommands();
// report: the service report of the line and its instruments into a folder.
std::vector<CliCommand> ReportCliCommands();

} // namespace pondix
