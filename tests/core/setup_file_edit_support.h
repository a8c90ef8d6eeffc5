#pragma once
// A backup to edit: the simulated instrument of a family with a set-up file (the MIV with its
// batch and string groups, activity 1 weighing in and named "Fill tank") backed up with pondix-cli
// into a temporary folder, and the command line at hand to list, restore and compare the edit.
#include "cli/cli_commands.h"
#include "cli/cli_prompter.h"
#include "setup/miv_setup.h"
#include "setup/orv_setup.h"
#include "setup/zun_setup.h"
#include "setup_file_test_support.h"
#include "sim/miv_instrument.h"
#include "sim_upgrade_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace pondix::test {

struct EditedFamily {
    const char* name;
    const char* extension;
    bool mivInstrument; // the MIV simulator, with its batch and string groups
    const char* key;    // the simulator's type
    int capacitySlot;
    int startModeSlot;
};

inline void PrintTo(const EditedFamily& family, std::ostream* os) {
    *os << family.name;
}

inline const EditedFamily kEditedOrv{
    "Orv", "orv", false, "orv3", orv_slot::kCapacity, orv_slot::kStartMode};
inline const EditedFamily kEditedFamilies[] = {
    kEditedOrv,
    {"Zun", "zun", false, "zun3", zun_slot::kCapacity, zun_slot::kStartMode},
    {"Miv", "miv", true, "miv3", miv_slot::kCapacity, miv_slot::kStartMode},
};

// The lines of a file, each with its line end.
inline std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(from, end - from));
        from = end;
    }
    return lines;
}

// The lines of a listing that hold the text.
inline std::string LinesWith(const std::string& listing, const std::string& text) {
    std::string found;
    for (const std::string& line : LinesOf(listing)) {
        if (line.find(text) != std::string::npos)
            found += line;
    }
    return found;
}

class EditedBackupFixture : public SimUpgradeFixture {
protected:
    static constexpr int kAddress = 3;
    static constexpr const char* kPort = "/dev/ttySIM1";

    void SetUp() override {
        SimUpgradeFixture::SetUp();
        ports.SetPorts({{kPort, "simulated"}});
        settings.SetText(kCommSection, kComPortValue, kPort);
    }

    // Places the family's instrument and backs it up to scale.<extension> with the information
    // "Tank 1".
    void Backup(const EditedFamily& family) {
        if (family.mivInstrument) {
            auto miv = bus.Add(kAddress, sim::MakeMivInstrument(kAddress));
            std::vector<std::string> texts(sim::miv_reg::kStringSetupCount, "");
            texts[0] = "Fill tank";
            miv->SetStringGroup(sim::miv_reg::kFirstStringSetup, texts);
            miv->SetFloat(sim::miv_reg::kFirstBatchSetup + 2 * miv_batch::Slot(1, 0), 1.0F);
            instrument = miv;
        } else {
            instrument = Place(family.key, kAddress);
        }
        path = dir.File(std::string("scale.") + family.extension);
        ASSERT_EQ(Run({"backup", path, "--address", std::to_string(kAddress), "--info", "Tank 1"}),
                  kCliOk)
            << err.str();
        original = ReadBytes(path);
    }

    int Run(const std::vector<std::string>& args, std::istream* terminal = nullptr) {
        out.str("");
        err.str("");
        services.terminal = terminal;
        return RunCli(args, services, out, err);
    }

    int SlotRegister(int slot) const { return instrument->FirstNormalSetup() + 2 * slot; }

    // Restores the edited file (capacity 2345, the start mode, the MIV's activity 1 named
    // "Mixing") into the instrument, which then holds it, and the comparison finds no difference.
    void ExpectRestoredAndEqual(const EditedFamily& family, int startMode) {
        ASSERT_EQ(Run({"restore", path, "--address", std::to_string(kAddress), "--yes"}), kCliOk)
            << err.str();
        EXPECT_EQ(instrument->Float(SlotRegister(family.capacitySlot)), 2345.0F);
        EXPECT_EQ(instrument->Float(SlotRegister(family.startModeSlot)),
                  static_cast<float>(startMode));
        if (family.mivInstrument) {
            EXPECT_EQ(instrument->SetupString(0).substr(0, 6), "Mixing");
        }
        EXPECT_EQ(Run({"diff", path, "--address", std::to_string(kAddress)}), kCliOk)
            << out.str() << err.str();
        EXPECT_EQ(out.str(), "");
    }

    TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
    StreamPrompter messages{err};
    CliServices services{settings, ports, line, clock, messages};
    std::shared_ptr<sim::StandardInstrument> instrument;
    std::string path;
    std::string original;
};

} // namespace pondix::test
