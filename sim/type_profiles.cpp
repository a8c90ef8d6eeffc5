#include "sim/type_profiles.h"

#include "sim/miv_instrument.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace pondix::sim {

namespace {

// clang-format off
const std::vector<TypeProfile> kProfiles = {
    // key, name, type code, program text, number, version, weighing, keys, level entry,
    // normal set-up, special set-up offset, options, capacity, decimals, weight
    {"orv3",    "ORV 3",  2001, "ORV3-107", 107, 1.07F, true,  false, true,  46, 132, 0, 1000.0, 1, 412.3},
    {"orv5p",   "ORV 5P", 5003, "ORV5P-21", 521, 2.10F, true,  false, true,  46, 132, 0, 5000.0, 0, 1250.0},
    {"miv3",    "MIV 3",  2003, "MIV3-212", 212, 2.12F, true,  true,  false, 159, 338, 1, 300.0, 2, 85.4},
    {"zun3",    "ZUN 3",  2004, "ZUN3-104", 104, 1.04F, true,  true,  true,  53, 146, 0, 500.0, 2, 123.45},
    {"pel3",    "PEL 3",  2002, "PEL3-101", 101, 1.01F, true,  false, false, 40, 120, 0, 2000.0, 0, 640.0},
    {"holm3",   "HOLM 3", 2006, "HOLM3-10", 110, 1.10F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"rix3",    "RIX 3",  2007, "RIX3-100", 100, 1.00F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"fena3",   "FENA 3", 2008, "FENA3-10", 102, 1.02F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"juv3",    "JUV 3",  2009, "JUV3-100", 100, 1.00F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"qel3",    "QEL 3",  2010, "QEL3-103", 103, 1.03F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    {"uxa3",    "UXA 3",  2011, "UXA3-101", 101, 1.01F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
    // A type code no program knows.
    {"unknown", "XYZ 9",  2005, "XYZ9-001", 1, 0.01F, false, false, false, 0, 0, 0, 0.0, 0, 0.0},
};

// The ORV set-up as delivered.
const SetupDefault kOrvSetup[46] = {
    {2, 4}, {500, 0}, {1, 0}, {2, 5},          // level 1 source, value, hysteresis; relay 1
    {2, 4}, {800, 0}, {1, 0}, {2, 5},          // level 2 source, value, hysteresis; relay 2
    {1, 5}, {0, 2}, {4, 8}, {0, 2}, {0, 2},    // language, start mode, contrast, zero, views
    {0, 2}, {0, 0},                            // security lock, password
    {3, 9}, {0, 0}, {1000, 0}, {0, 0}, {4, 11}, // analogue type, range low/high, fixed, bandwidth
    {0, 0}, {0, 0},                            // analogue low and high adjust
    {1, 5}, {5, 10}, {6, 9}, {1, 0}, {0, 6},   // port mode, baud rate, data format, address, ext.
    {2, 21}, {6, 15}, {1000, 0}, {0, 2}, {4, 11}, // unit, resolution, capacity, mains, bandwidth
    {0, 3}, {1, 0}, {1, 0}, {1000, 0},         // calibration type, factor, transducers, rated load
    {2, 0}, {2, 0}, {2, 0}, {2, 0},            // rated output of transducers 1-4
    {0, 0}, {1000, 0}, {0, 0}, {2, 0},         // calibration points: values and signals
    {0, 0}, {0, 0},                            // set zero, zero offset
};
// clang-format on
// Number parameters the ORV checks.
const SetupRange kOrvRanges[] = {
    {14, 0.0F, 9999.0F},   // password
    {25, 1.0F, 247.0F},    // instrument address
    {29, 1.0F, 999999.0F}, // capacity
    {34, 1.0F, 4.0F},      // number of transducers
};
// The ORV 3's special parameters as delivered.
const std::vector<SpecialParameter> kOrv3Specials = {
    {"Flow", "t/h", 1, 12.5F, 0.0F, 1000.0F},
    {"Filter time", "ms", 0, 200.0F, 10.0F, 5000.0F},
    {"Belt speed", "m/s", 2, 1.25F, 0.0F, 10.0F},
};
// clang-format off
// The ZUN set-up as delivered.
const SetupDefault kZunSetup[53] = {
    {3, 8}, {0, 3}, {0, 3}, {250, 0}, {1, 0}, {2, 4}, // supervision 1: displayed weight, level mode
    {3, 8}, {1, 3}, {0, 3}, {400, 0}, {1, 0}, {2, 4}, // supervision 2: displayed weight, setpoint
    {1, 5}, {0, 2}, {4, 8}, {0, 2}, {0, 2}, {0, 2}, {0, 0}, // language ... security lock, password
    {3, 9}, {0, 4}, {0, 0}, {500, 0}, {0, 0}, {4, 11}, {0, 0}, {0, 0}, // analogue output
    {1, 5}, {5, 10}, {6, 9}, {4, 0}, {0, 4}, {0, 6},   // serial port
    {3, 0},                                            // profibus address
    {2, 22}, {3, 15}, {500, 0}, {0, 2}, {4, 11},       // unit, resolution, capacity, mains, bandw.
    {0, 3}, {1, 0}, {1, 0}, {500, 0},                  // calibration type, factor, transd., load
    {2, 0}, {2, 0}, {2, 0}, {2, 0},                    // rated outputs
    {0, 0}, {500, 0}, {0, 0}, {2, 0}, {0, 0}, {0, 0},  // points, set zero, zero offset
};
// clang-format on
const SetupRange kZunRanges[] = {
    {18, 0.0F, 9999.0F},   // password
    {30, 1.0F, 247.0F},    // instrument address
    {33, 0.0F, 126.0F},    // profibus address
    {36, 1.0F, 999999.0F}, // capacity
    {41, 1.0F, 4.0F},      // number of transducers
};
const std::vector<SpecialParameter> kZun3Specials = {
    {"Filter", "ms", 0, 100.0F, 0.0F, 5000.0F},
    {"Tare limit", "kg", 2, 50.0F, 0.0F, 500.0F},
};

constexpr DeliveredSetup kOrvDelivered = {kOrvSetup, kOrvRanges, 25, 29, 17, 28};
constexpr DeliveredSetup kZunDelivered = {kZunSetup, kZunRanges, 30, 36, 22, 35};

// The type codes whose firmware takes the default set-up key at 41950 (ORV 3, HOLM 3, UXA 3 and
// ORV 5P); the others take it at the boot loader's initiation register.
constexpr std::uint16_t kOwnDefaultSetUpRegister[] = {2001, 2006, 2011, 5003};

} // namespace

ProgramFacts ApplicationFacts(const TypeProfile& profile) {
    const bool setup = profile.normalSetupCount > 0;
    char version[12];
    std::snprintf(version, sizeof version, "V%.2f", static_cast<double>(profile.programVersion));
    return {profile.typeCode,
            static_cast<std::uint16_t>(setup ? kSetupVersion : 0.0F),
            static_cast<std::uint16_t>(setup ? kSetupDataVersion : 0.0F),
            profile.programText,
            version,
            "12.05.23"};
}

const std::vector<TypeProfile>& TypeProfiles() {
    return kProfiles;
}

const TypeProfile* FindProfile(std::string_view key) {
    if (key == "io")
        key = "holm3";
    for (const auto& profile : kProfiles) {
        if (key == profile.key)
            return &profile;
    }
    return nullptr;
}

bool IsOrvType(std::uint16_t typeCode) {
    return typeCode == kOrv3TypeCode || typeCode == kOrv5PTypeCode;
}

const DeliveredSetup* DeliveredSetupOf(std::uint16_t typeCode) {
    if (IsOrvType(typeCode))
        return &kOrvDelivered;
    return typeCode == kZun3TypeCode ? &kZunDelivered : nullptr;
}

const std::vector<SpecialParameter>* DeliveredSpecialsOf(std::uint16_t typeCode) {
    if (typeCode == kOrv3TypeCode)
        return &kOrv3Specials;
    return typeCode == kZun3TypeCode ? &kZun3Specials : nullptr;
}

bool TakesOwnDefaultSetUpKey(std::uint16_t typeCode) {
    return std::find(std::begin(kOwnDefaultSetUpRegister), std::end(kOwnDefaultSetUpRegister),
                     typeCode) != std::end(kOwnDefaultSetUpRegister);
}

ProgramFacts BootLoaderFacts(const TypeProfile& profile) {
    return {profile.typeCode, 0,         0, "BOOT-" + std::to_string(profile.typeCode),
            "V1.00",          "03.02.21"};
}

// ---- Making instruments

std::shared_ptr<StandardInstrument> MakeInstrument(std::string_view key, int address) {
    const TypeProfile* profile = FindProfile(key);
    if (profile == nullptr)
        return nullptr;
    if (profile->typeCode == kMiv3TypeCode)
        return std::make_shared<MivInstrument>(*profile, address);
    if (profile->weighing)
        return std::make_shared<WeighingInstrument>(*profile, address);
    return std::make_shared<StandardInstrument>(*profile, address);
}

std::shared_ptr<WeighingInstrument> MakeWeighingInstrument(std::string_view key, int address) {
    return std::dynamic_pointer_cast<WeighingInstrument>(MakeInstrument(key, address));
}

void AddDemoInstruments(Bus& bus, const DemoOptions& options) {
    auto orv = bus.Add(1, MakeWeighingInstrument("orv3", 1));
    // The load swings slowly through both levels (500 and 800), so the relays are seen to work.
    orv->SetWeight(600.0);
    orv->SetSwing(350.0, 40'000);
    if (options.orvWaitsForStart)
        orv->SetState(state::kWaitForStart);
    bus.Add(2, MakeInstrument("orv5p", 2));
    // The MIV's load swings across its levels 2, 3 and 4, so their states are seen to change.
    auto miv = bus.Add(3, MakeMivInstrument(3));
    miv->SetSwing(40.0, 30'000);
    bus.Add(4, MakeInstrument("zun3", 4));
    bus.Add(5, MakeInstrument("pel3", 5));
    bus.Add(10, MakeInstrument("io", 10));
}

std::unique_ptr<Bus> MakeDemoBus(const DemoOptions& options) {
    auto bus = std::make_unique<Bus>();
    AddDemoInstruments(*bus, options);
    return bus;
}

} // namespace pondix::sim
