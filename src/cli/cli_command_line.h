#pragma once
// The command line of pondix-cli, taken apart: the command word, its arguments, the line options
// that override the saved line parameters for this run, the number format and the help flag.
// Which commands exist and how many arguments each takes is the commands' business
// (cli_commands.h); this part only knows the options.
#include "cli/cli_formats.h"

#include <optional>
#include <string>
#include <vector>

namespace pondix {

// What the options change for this run only; nothing of it is stored.
struct CliLineOptions {
    std::optional<std::string> port;
    std::optional<int> baudRate;            // one of the ten baud rates of the line parameters
    std::optional<int> parityChoice;        // 0 none, 1 even, 2 odd
    std::optional<int> additionalTimeoutMs; // 0-1000
    std::optional<int> retries;             // 0-255
    bool adapterEchoes = false;             // the adapter hands back what it sends
};

struct CliInvocation {
    std::string command; // empty when none was given
    std::vector<std::string> args;
    CliLineOptions line;
    std::optional<CliFormat> format;
    bool help = false;
    // The options of the commands that work on one instrument and ask before they act.
    std::optional<std::string> address; // --address N
    bool yes = false;                   // --yes: the questions are answered Yes
    bool demoKeys = false;              // --demo-keys: the demonstration's boot loader keys
    bool trace = false;                 // every frame and transaction goes to standard error
    // The backup's options.
    std::optional<std::string> info; // --info TEXT: the optional information
    bool all = false;                // --all: every instrument on the line
    // The scan's options: every baud rate and parity (--any-line), over --from A --to B.
    bool anyLine = false;
    std::optional<std::string> from;
    std::optional<std::string> to;
    // The edit's options.
    std::vector<std::string> sets; // --set LABEL=VALUE, each time it is given
    bool dryRun = false;           // --dry-run: say what would change, write nothing
    // The live log's options.
    std::optional<std::string> interval; // --interval MS
    std::optional<std::string> count;    // --count N
    // The check's options.
    std::vector<std::string> loads;       // --load MASS (given again for each load)
    std::optional<std::string> tolerance; // --tolerance D
    std::optional<std::string> csv;       // --csv FILE
    std::optional<std::string> wait;      // --wait S
    // The upgrade's and the default set-up's backup of the set-up first.
    std::optional<std::string> backup; // --backup FILE
};

struct CliParseResult {
    CliInvocation invocation;
    // Not ok: a sentence about the misuse, naming the option.
    std::string usageError;
    bool Ok() const { return usageError.empty(); }
};

// args without the program name. Options may stand anywhere; "--name value" and "--name=value"
// are the same; "--" ends the options. A word that starts with a single "-" is an argument (a
// negative value to write), except "-h".
CliParseResult ParseCliArguments(const std::vector<std::string>& args);

} // namespace pondix
