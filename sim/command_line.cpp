/*
 * Turns pondix-sim's arguments into a SimCommandLine, builds the bus it describes, and writes
 * demonstration program images. ParseSimCommandLine reads the options in one pass and fails at the
 * first bad value. It then checks how the options combine, against the set of addresses in use,
 * which includes the fixed demo addresses when --demo is given. --help and --make-image return
 * before those checks because they serve no line. BuildBus then adds the demo and named
 * instruments and applies start states and planned loads. MakeDemoProgramImage and
 * WriteDemoProgramImage serve --make-image.
 */
#include "sim/command_line.h"

#include "comm/comm_setup.h"
#include "sim/families.h"
#include "sim/software_image.h"
#include "sim/tcp_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <utility>
#include <vector>

namespace pondix::sim {

namespace {
// The addresses counted as taken by --demo, both when checking for clashes and when checking the
// targets of --wait-for-start, --setup and --load.
const int kDemoAddresses[] = {1, 2, 3, 4, 5, 10};

// Accepts only a whole string holding a decimal integer in int range: "12" passes, while "12a", "
// 12", "+12" and "" fail.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Uses the same whole-string rule for a decimal floating value, and also refuses infinity and NaN.
bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Slave addresses run from 1 to 247; 0 and anything higher are refused.
bool ParseAddress(const std::string& text, int& address) {
    return ParseInt(text, address) && address >= 1 && address <= 247;
}

// Lists the profile keys separated by commas, with io added last.
std::string TypeList() {
    std::string list;
    for (const auto& profile : TypeProfiles()) {
        list += list.empty() ? "" : ", ";
        list += profile.key;
    }
    return list + ", io";
}

// Builds a failed result with an empty SimCommandLine and the message.
SimCommandLineResult Fail(std::string error) {
    return {false, {}, std::move(error)};
}

// "ORV3-107" -> "ORV3-108": the number at the end one higher.
std::string NextProgramName(std::string name) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0)
        --digits;
    if (digits == name.size())
        return name + "1";
    const std::string number = std::to_string(std::stoul(name.substr(digits)) + 1);
    const std::size_t width = name.size() - digits;
    return name.substr(0, digits) +
           std::string(number.size() < width ? width - number.size() : 0, '0') + number;
}

// The local date as day, month and year, two digits each, separated by dots.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%d.%m.%y", &local);
    return date;
}

// Each row pads the key's name to 20 characters, then lists its words as 0x-prefixed four-digit
// hexadecimal.
std::string KeysHelp() {
    const BootKeys& keys = DemoBootKeys();
    const std::pair<const char*, const std::vector<std::uint16_t>*> rows[] = {
        {"InitiationKey", &keys.initiation},
        {"EraseKey", &keys.erase},
        {"RestartKey", &keys.restart},
        {"DefaultSetupKey", &keys.defaultSetUp}};
    std::string text;
    for (const auto& [name, words] : rows) {
        std::string line = std::string("  ") + name;
        line.resize(20, ' ');
        for (const std::uint16_t word : *words) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%04X", static_cast<unsigned>(word));
            line += hex;
        }
        text += line + "\n";
    }
    return text;
}
} // namespace

// The type list and the key table are built at each call from the profiles and DemoBootKeys.
std::string SimUsage() {
    return "Usage: pondix-sim [options] TYPE@ADDRESS ...\n"
           "Serves simulated instruments on a pseudo-terminal and prints its device path,\n"
           "or on a TCP port (--tcp, --mbtcp) and prints the port name to open.\n"
           "\n"
           "  TYPE@ADDRESS            an instrument of TYPE at slave ADDRESS (1-247)\n"
           "                          TYPE: " +
           TypeList() +
           "\n"
           "  --demo                  ORV 3 at 1, ORV 5P at 2, MIV 3 at 3, ZUN 3 at 4,\n"
           "                          PEL 3 at 5 and an I/O module at 10\n"
           "  --baud N                replies take the time their bytes take at N baud;\n"
           "                          on a pseudo-terminal the instruments answer only\n"
           "                          while the line is set to N baud\n"
           "  --link PATH             keep a symbolic link to the device at PATH\n"
           "  --tcp PORT              serve the line on TCP port PORT as a serial device\n"
           "                          server does, instead of on a pseudo-terminal, and\n"
           "                          print tcp://ADDRESS:PORT to open (PORT 0: any free port)\n"
           "  --mbtcp PORT            serve the line on TCP port PORT as a Modbus TCP gateway\n"
           "                          does, and print mbtcp://ADDRESS:PORT to open\n"
           "  --bind ADDRESS          the IPv4 address --tcp or --mbtcp listens on (default " +
           std::string(kDefaultTcpBindAddress) +
           ",\n"
           "                          this machine only; 0.0.0.0 for every network)\n"
           "  --echo                  hand every request back before the reply, like an\n"
           "                          RS-485 adapter that hears its own transmission\n"
           "  --wait-for-start ADDR   the instrument at ADDR waits for start (state 1)\n"
           "  --setup FILE            load a set-up file (a backup) into the one instrument:\n"
           "                          its identification and set-up as the file holds them\n"
           "  --setup ADDR=FILE       the same for the instrument at ADDR (with --demo or\n"
           "                          several instruments)\n"
           "  --load ADDR:SECONDS:MASS  the scale at ADDR gets the load MASS (in its unit)\n"
           "                          SECONDS after the first request; it swings and shows\n"
           "                          motion until it settles (repeat for a schedule)\n"
           "  --settle MS             how long a load takes to settle (default 2000)\n"
           "  --make-image TYPE FILE  write a program image for TYPE's instruments to FILE\n"
           "                          (24 KB from 0x10000) and stop, serving no line\n"
           "  --program-name NAME     the image's program name (default: TYPE's next)\n"
           "  --help                  show this text\n"
           "\n"
           "Runs until interrupted (Ctrl+C) or terminated.\n"
           "Example: pondix-sim orv3@1 zun3@4 io@10\n"
           "\n"
           "The simulated boot loaders take the demonstration keys (section [BootLoader] of the\n"
           "settings):\n" +
           KeysHelp();
}

// The value lambda moves i past the option's argument, so an argument is not read again as an
// option or an instrument; it returns null when the list has ended. Repeated flags are harmless,
// and a repeated --baud, --link or --bind keeps the last value.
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
        } else if (arg == "--echo") {
            line.echo = true;
        } else if (arg == "--baud") {
            const std::string* text = value();
            if (text == nullptr)
                return Fail("--baud needs a baud rate.");
            // The rate must parse and also be one of kBaudRates.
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
        } else if (arg == "--tcp" || arg == "--mbtcp") {
            // A port already set refuses a second --tcp or --mbtcp, whichever came first.
            if (line.tcpPort >= 0)
                return Fail("--tcp and --mbtcp serve one TCP port: give one of them, once.");
            const std::string* text = value();
            if (text == nullptr || !ParseInt(*text, line.tcpPort) || line.tcpPort < 0 ||
                line.tcpPort > 65535)
                return Fail(arg + " needs a TCP port from 0 to 65535.");
            line.modbusTcp = arg == "--mbtcp";
        } else if (arg == "--bind") {
            const std::string* text = value();
            if (text == nullptr || text->empty())
                return Fail("--bind needs an IPv4 address.");
            line.bindAddress = *text;
        } else if (arg == "--wait-for-start") {
            const std::string* text = value();
            int address = 0;
            if (text == nullptr || !ParseAddress(*text, address))
                return Fail("--wait-for-start needs an address from 1 to 247.");
            line.waitForStart.push_back(address);
        } else if (arg == "--setup") {
            const std::string* text = value();
            if (text == nullptr || text->empty())
                return Fail("--setup needs a set-up file, or ADDR=FILE.");
            SimCommandLine::SetUpLoad load;
            load.path = *text;
            // "5=backup.set" targets address 5. Text with no '=', or whose part before it is not
            // an address, is taken whole as the path, and address 0 stands for the one instrument
            // until it is resolved after parsing.
            const auto equals = text->find('=');
            if (equals != std::string::npos && ParseAddress(text->substr(0, equals), load.address))
                load.path = text->substr(equals + 1);
            else
                load.address = 0;
            if (load.path.empty())
                return Fail("--setup needs a set-up file, or ADDR=FILE.");
            line.setUpFiles.push_back(load);
        } else if (arg == "--load") {
            const std::string* text = value();
            const std::string schedule = text != nullptr ? *text : std::string();
            // Splits at the first two colons: "1:5:200" gives address 1, 5 seconds and mass 200. A
            // third colon ends up in the mass, whose parse then fails. Negative seconds are
            // refused, a negative mass is not.
            const auto first = schedule.find(':');
            const auto second = first == std::string::npos ? first : schedule.find(':', first + 1);
            SimCommandLine::Load load;
            if (second == std::string::npos ||
                !ParseAddress(schedule.substr(0, first), load.address) ||
                !ParseNumber(schedule.substr(first + 1, second - first - 1), load.seconds) ||
                load.seconds < 0.0 || !ParseNumber(schedule.substr(second + 1), load.mass))
                return Fail("--load needs ADDR:SECONDS:MASS (for example 1:5:200), not '" +
                            schedule + "'.");
            line.loads.push_back(load);
        } else if (arg == "--settle") {
            const std::string* text = value();
            if (text == nullptr || !ParseInt(*text, line.settleMs) || line.settleMs < 0 ||
                line.settleMs > 600'000)
                return Fail("--settle needs a time from 0 to 600000 ms.");
        } else if (arg == "--make-image") {
            const std::string* type = value();
            // The path is read only when a type was present, so a --make-image at the end of the
            // list fails with the same message.
            const std::string* path = type ? value() : nullptr;
            if (path == nullptr || path->empty())
                return Fail("--make-image needs an instrument type and a file.");
            if (FindProfile(*type) == nullptr)
                return Fail("Unknown instrument type '" + *type + "' (known: " + TypeList() + ").");
            line.imageType = *type;
            line.imagePath = *path;
        } else if (arg == "--program-name") {
            const std::string* text = value();
            if (text == nullptr || text->empty() || text->size() > 9)
                return Fail("--program-name needs a name of 1 to 9 characters.");
            line.programName = *text;
        } else if (arg.starts_with("-")) {
            return Fail("Unknown option '" + arg + "'.");
        } else {
            // Splits at the first '@'; the type must be a known profile and the rest an address.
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
    // Help returns before every later check, so it can stand with conflicting options.
    if (line.help)
        return {true, line, {}};
    if (!line.programName.empty() && line.imagePath.empty())
        return Fail("--program-name goes with --make-image.");
    // Image making returns before the line checks, so it needs no instruments and no --demo.
    if (!line.imagePath.empty())
        return {true, line, {}};
    // --link is checked here, after the image return, so a --link given with --make-image is not
    // refused.
    if (line.tcpPort >= 0 && !line.link.empty())
        return Fail("--link names a pseudo-terminal; it does not go with --tcp or --mbtcp.");
    if (!line.bindAddress.empty() && line.tcpPort < 0)
        return Fail("--bind goes with --tcp or --mbtcp.");
    // With --demo alone, instruments may be empty.
    if (!line.demo && line.instruments.empty())
        return Fail("No instruments given: name some as TYPE@ADDRESS, or use --demo.");

    // taken holds the demo addresses first, so a named instrument at a demo address counts as a
    // clash.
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
    // A set-up file without an address goes to the single instrument. --demo alone gives six, so
    // it then needs ADDR=FILE.
    for (auto& load : line.setUpFiles) {
        if (load.address == 0) {
            if (taken.size() != 1)
                return Fail("--setup " + load.path +
                            ": name the instrument's address as ADDR=FILE when there are several.");
            load.address = taken.front();
        }
        if (std::find(taken.begin(), taken.end(), load.address) == taken.end())
            return Fail("--setup " + std::to_string(load.address) + "=" + load.path +
                        ": no instrument at that address.");
    }
    for (const auto& load : line.loads) {
        const auto type =
            std::find_if(line.instruments.begin(), line.instruments.end(),
                         [&](const auto& entry) { return entry.address == load.address; });
        // With --demo, addresses 1 to 4 count as scales without a lookup. For named instruments,
        // MakeWeighingInstrument decides by building one for the type. A load for 5 or 10 under
        // --demo alone fails.
        const bool demoScale = line.demo && load.address >= 1 && load.address <= 4;
        if (!demoScale &&
            (type == line.instruments.end() || !MakeWeighingInstrument(type->type, load.address)))
            return Fail("--load " + std::to_string(load.address) +
                        ": no weighing instrument at that address.");
    }
    return {true, line, {}};
}

// Demo instruments go in first and named ones follow; parsing has already refused clashes between
// them. An instrument that is not a StandardInstrument or a WeighingInstrument quietly skips the
// start state or the load.
void BuildBus(const SimCommandLine& line, Bus& bus) {
    if (line.demo)
        AddDemoInstruments(bus);
    for (const auto& entry : line.instruments)
        bus.Add(entry.address, MakeInstrument(entry.type, entry.address));
    for (const int address : line.waitForStart) {
        if (auto instrument = bus.Get<StandardInstrument>(address))
            instrument->SetState(state::kWaitForStart);
    }
    for (const auto& load : line.loads) {
        if (auto scale = bus.Get<WeighingInstrument>(load.address))
            scale->PlanLoad(std::llround(load.seconds * 1000.0), load.mass, line.settleMs);
    }
}

// An unknown type gives an empty image. The version is the profile's plus 0.01 with two decimals,
// so 1.07 becomes V1.08. The type code is passed to MakeProgramImage as the seed.
Bytes MakeDemoProgramImage(const std::string& type, const std::string& programName) {
    const TypeProfile* profile = FindProfile(type);
    if (profile == nullptr)
        return {};
    ProgramImageFacts facts;
    facts.program = ApplicationFacts(*profile);
    facts.program.name = programName.empty() ? NextProgramName(profile->programText) : programName;
    char version[12];
    std::snprintf(version, sizeof version, "V%.2f",
                  static_cast<double>(profile->programVersion) + 0.01);
    facts.program.version = version;
    facts.program.date = Today();
    facts.seed = profile->typeCode;
    return MakeProgramImage(facts);
}

bool WriteDemoProgramImage(const SimCommandLine& line, std::string& description,
                           std::string& error) {
    const Bytes image = MakeDemoProgramImage(line.imageType, line.programName);
    // Truncation replaces any existing file. A failed open, write or flush reports the path.
    std::ofstream out(line.imagePath, std::ios::binary | std::ios::trunc);
    if (!out ||
        !out.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size())) ||
        !out.flush()) {
        error = "cannot write " + line.imagePath;
        return false;
    }
    // Reads the program name as a terminated string starting 40 bytes before the image's end. The
    // size is given in whole KB, so a 24 KB image reads 24.
    const std::size_t nameAt = 6 + image.size() - 46;
    description = "a program image of " + std::string(FindProfile(line.imageType)->name) + " (" +
                  std::string(reinterpret_cast<const char*>(image.data() + nameAt)) + ", " +
                  std::to_string(image.size() / 1024) + " KB) in " + line.imagePath;
    return true;
}

} // namespace pondix::sim
