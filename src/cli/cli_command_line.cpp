/*
 * Takes the words of pondix-cli's command line apart into a CliInvocation in one pass. A word that
 * is not an option becomes the command, and later ones its arguments. Flags set their booleans,
 * while valued options pass TakesValue and then TakeOption, which stores or checks the value. The
 * first refusal ends the pass with a sentence in usageError, and the invocation is returned as far
 * as it got. Only the line parameters and the format are checked here; the other values stay text
 * for their commands to check.
 */
#include "cli/cli_command_line.h"

#include "instrument/register_formats.h"

#include "comm/comm_setup.h"
#include "comm/port_access.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>

namespace pondix {

namespace {

// The upper end of the range --retries is held to.
constexpr int kMaxRetries = 255;

// Each char goes through unsigned char because std::toupper is undefined for negative values other
// than EOF; "even" becomes "EVEN".
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Takes one option with its value; false when it is refused (the result says why).
bool TakeOption(const std::string& name, const std::string& value, CliParseResult& result) {
    CliInvocation& inv = result.invocation;
    // A refused number names its option and the option's range.
    const auto number = [&](long long min, long long max) -> std::optional<int> {
        const CliNumber n = ParseCliNumber(value, min, max);
        if (!n.Ok()) {
            result.usageError = "--" + name + " must be " + std::to_string(min) + "-" +
                                std::to_string(max) + ", not '" + value + "'";
            return std::nullopt;
        }
        return static_cast<int>(n.value);
    };
    if (name == "port") {
        // A device server's name is checked here; a device path is checked by opening it.
        if (const std::string problem = NetworkPortNameProblem(value); !problem.empty()) {
            result.usageError = "--port: " + problem;
            return false;
        }
        inv.line.port = value;
    } else if (name == "baud") {
        // The rate is parsed over the whole int range first, so a rate that parses but is not in
        // kBaudRates gets the same message, listing every rate allowed.
        const CliNumber rate = ParseCliNumber(value, INT_MIN, INT_MAX);
        if (!rate.Ok() || std::find(std::begin(kBaudRates), std::end(kBaudRates), rate.value) ==
                              std::end(kBaudRates)) {
            std::string rates;
            for (const int each : kBaudRates)
                rates += (rates.empty() ? "" : ", ") + std::to_string(each);
            result.usageError = "--baud must be one of " + rates + ", not '" + value + "'";
            return false;
        }
        inv.line.baudRate = static_cast<int>(rate.value);
    } else if (name == "parity") {
        // Parity is taken as a letter or a word in any case, so "odd" and "O" both give 2.
        const std::string letter = Upper(value);
        if (letter == "N" || letter == "NONE")
            inv.line.parityChoice = 0;
        else if (letter == "E" || letter == "EVEN")
            inv.line.parityChoice = 1;
        else if (letter == "O" || letter == "ODD")
            inv.line.parityChoice = 2;
        else {
            result.usageError = "--parity takes N, E or O, not '" + value + "'";
            return false;
        }
    } else if (name == "timeout") {
        // The stored optional is empty after a refusal, and that decides the return.
        inv.line.additionalTimeoutMs = number(0, kMaxAdditionalTimeoutMs);
        return inv.line.additionalTimeoutMs.has_value();
    } else if (name == "retries") {
        inv.line.retries = number(0, kMaxRetries);
        return inv.line.retries.has_value();
    } else if (name == "address") {
        // These values are kept as text; later options overwrite earlier ones, except --set and
        // --load, which add one entry each time.
        inv.address = value;
    } else if (name == "info") {
        inv.info = value;
    } else if (name == "set") {
        inv.sets.push_back(value);
    } else if (name == "interval") {
        inv.interval = value;
    } else if (name == "count") {
        inv.count = value;
    } else if (name == "from") {
        inv.from = value;
    } else if (name == "to") {
        inv.to = value;
    } else if (name == "load") {
        inv.loads.push_back(value);
    } else if (name == "tolerance") {
        inv.tolerance = value;
    } else if (name == "csv") {
        inv.csv = value;
    } else if (name == "wait") {
        inv.wait = value;
    } else if (name == "backup") {
        inv.backup = value;
    } else if (name == "format") {
        inv.format = FindCliFormat(value);
        if (!inv.format) {
            result.usageError = "unknown format '" + value + "'";
            return false;
        }
    }
    return true;
}

// These names must match TakeOption's branches; a name listed here without a branch would be
// accepted and ignored.
bool TakesValue(const std::string& name) {
    static const char* const kValued[] = {
        "port",  "baud", "parity", "timeout", "retries", "format",    "address", "info", "interval",
        "count", "from", "to",     "set",     "load",    "tolerance", "csv",     "wait", "backup"};
    return std::find(std::begin(kValued), std::end(kValued), name) != std::end(kValued);
}

} // namespace

CliParseResult ParseCliArguments(const std::vector<std::string>& args) {
    CliParseResult result;
    CliInvocation& inv = result.invocation;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A word is an argument after "--", when it is "-" alone, or when it starts with one dash,
        // as "-5" does, except for "-h". The first such word is the command.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg[1] != '-' && arg != "-h")) {
            if (inv.command.empty())
                inv.command = arg;
            else
                inv.args.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            inv.help = true;
            continue;
        }
        if (arg == "--yes" || arg == "--demo-keys") {
            (arg == "--yes" ? inv.yes : inv.demoKeys) = true;
            continue;
        }
        if (arg == "--trace") {
            inv.trace = true;
            continue;
        }
        if (arg == "--all") {
            inv.all = true;
            continue;
        }
        if (arg == "--any-line") {
            inv.anyLine = true;
            continue;
        }
        if (arg == "--dry-run") {
            inv.dryRun = true;
            continue;
        }
        if (arg == "--echo") {
            inv.line.adapterEchoes = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        // "--baud=9600" gives the name "baud" and the value "9600". A flag given with '=', such as
        // "--yes=1", is not matched above and is then refused as an unknown option.
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        if (!TakesValue(name)) {
            result.usageError = "unknown option '" + arg + "'";
            return result;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                result.usageError = "--" + name + " needs a value";
                return result;
            }
            // The next word is taken whatever it is, so "--port --baud" sets the port to "--baud".
            value = args[++i];
        }
        if (!TakeOption(name, *value, result))
            return result;
    }
    return result;
}

} // namespace pondix
