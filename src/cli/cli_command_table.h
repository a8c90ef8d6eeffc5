#pragma once
// The rows of pondix-cli's command table and what a command's run function is given. The table
// lives in cli_commands.cpp; commands of a subsystem of their own (the software upgrade) bring
// their rows from their own file.
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

// What a command gets to work with.
struct CliContext {
    const CliInvocation& invocation;
    CliServices& services;
    std::ostream& out;
    std::ostream& err;
    CSerialComm* comm; // the open line, for commands that use it
};

struct CliCommand {
    const char* name;
    const char* synopsis;
    const char* summary;
    const char* details;
    int minArgs;
    int maxArgs; // -1: no limit
    bool usesLine;
    bool takesFormat;
    std::function<int(CliContext&)> run;
    // Takes --address, --yes and --demo-keys; its questions are asked on the terminal, answered
    // Yes by --yes, and refused on a run without a terminal.
    bool asks = false;
};

// The general misuse message ("pondix-cli: ...", then where to find the help); returns kCliUsage.
int CliUsageError(std::ostream& err, const std::string& problem);
// An instrument address (1-247) of the command line; a refusal has been shown.
std::optional<int> CliAddress(CliContext& ctx, const std::string& text);

// The software upgrade's commands (cli_upgrade_commands.cpp).
std::vector<CliCommand> UpgradeCliCommands();

} // namespace pondix
