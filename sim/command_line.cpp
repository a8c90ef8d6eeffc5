#include "sim/command_line.h"

#include "comm/comm_setup.h"
#include "sim/families.h"

#include <algorithm>
#include <charconv>

namespace pondix::sim {

namespace {
const int kDemoAddresses[] = {1, 2, 3, 4, 5, 10};

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ParseAddress(const std::string& text, int& address) {
    return ParseInt(text, address) && address >= 1 && address <= 247;
}

std::string TypeList() {
    std::string list;
    for (const auto& profile : TypeProfiles()) {
        list += list.empty() ? "" : ", ";
        list += profile.key;
    }
    return list + ", io";
}

SimCommandLineResult Fail(std::string error) {
    return {false, {}, std::move(error)};
}
} // namespace

std::string SimUsage() {
    return "Usage: pondix-sim [options] TYPE@ADDRESS ...\n"
           "Serves simulated instruments on a pseudo-terminal and prints its device path.\n"
           "\n"
           "  TYPE@ADDRESS            an instrument of TYPE at slave ADDRESS (1-247)\n"
           "                          TYPE: " +
           TypeList() +
           "\n"
           "  --demo                  ORV 3 at 1, ORV 5P at 2, MIV 3 at 3, ZUN 3 at 4,\n"
           "                          PEL 3 at 5 and an I/O module at 10\n"
           "  --baud N                replies take the time their bytes take at N baud\n"
           "  --link PATH             keep a symbolic link to the device at PATH\n"
           "  --wait-for-start ADDR   the instrument at ADDR waits for start (state 1)\n"
           "  --help                  show this text\n"
           "\n"
           "Runs until interrupted (Ctrl+C) or terminated.\n"
           "Example: pondix-sim orv3@1 zun3@4 io@10\n";
}

SimCommandLineResult ParseSimCommandLine(const std::vector<std::string>& args) {
    SimCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--demo") {
            line.demo = true;
        } else if (arg == "--baud") {
            const std::string* text = value();
            if (text == nullptr)
                return Fail("--baud needs a baud rate.");
            if (!ParseInt(*text, line.baud) ||
                std::find(std::begin(kBaudRates), std::end(kBaudRates), line.baud) ==
                    std::end(kBaudRates))
                return Fail("Unsupported baud rate '" + *text +
                            "' (300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200).");
        } else if (arg == "--link") {
            const std::string* text = value();
            if (text == nullptr || text->empty())
                return Fail("--link needs a path.");
            line.link = *text;
        } else if (arg == "--wait-for-start") {
            const std::string* text = value();
            int address = 0;
            if (text == nullptr || !ParseAddress(*text, address))
                return Fail("--wait-for-start needs an address from 1 to 247.");
            line.waitForStart.push_back(address);
        } else if (arg.starts_with("-")) {
            return Fail("Unknown option '" + arg + "'.");
        } else {
            const auto at = arg.find('@');
            if (at == std::string::npos)
                return Fail("'" + arg + "' is not TYPE@ADDRESS (for example orv3@1).");
            const std::string type = arg.substr(0, at);
            int address = 0;
            if (FindProfile(type) == nullptr)
                return Fail("Unknown instrument type '" + type + "' (known: " + TypeList() + ").");
            if (!ParseAddress(arg.substr(at + 1), address))
                return Fail("'" + arg.substr(at + 1) + "' in '" + arg +
                            "' is not an address from 1 to 247.");
            line.instruments.push_back({type, address});
        }
    }
    if (line.help)
        return {true, line, {}};
    if (!line.demo && line.instruments.empty())
        return Fail("No instruments given: name some as TYPE@ADDRESS, or use --demo.");

    std::vector<int> taken;
    if (line.demo)
        taken.assign(std::begin(kDemoAddresses), std::end(kDemoAddresses));
    for (const auto& entry : line.instruments) {
        if (std::find(taken.begin(), taken.end(), entry.address) != taken.end())
            return Fail("Address " + std::to_string(entry.address) + " is used twice.");
        taken.push_back(entry.address);
    }
    for (const int address : line.waitForStart) {
        if (std::find(taken.begin(), taken.end(), address) == taken.end())
            return Fail("--wait-for-start " + std::to_string(address) +
                        ": no instrument at that address.");
    }
    return {true, line, {}};
}

void BuildBus(const SimCommandLine& line, Bus& bus) {
    if (line.demo)
        AddDemoInstruments(bus);
    for (const auto& entry : line.instruments)
        bus.Add(entry.address, MakeInstrument(entry.type, entry.address));
    for (const int address : line.waitForStart) {
        if (auto instrument = bus.Get<StandardInstrument>(address))
            instrument->SetState(state::kWaitForStart);
    }
}

} // namespace pondix::sim
