// pondix-cli's software upgrade commands: a software file's information, the upgrade of an
// instrument and its default set-up, run by the same procedures as the upgrade dialog, with the
// progress drawn on standard error.
#include "cli/cli_command_table.h"
#include "cli/cli_prompter.h"
#include "comm/serial_comm.h"
#include "platform/clock.h"
#include "procedure/procedure.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/program_instrument.h"
#include "upgrade/software_file.h"
#include "upgrade/software_upgrade.h"

#include <sstream>

namespace pondix {
namespace {

constexpr int kBarWidth = 40;
constexpr int kPercentStep = 10; // without a terminal, a line every 10 %

// The program names and texts come from the file or the instrument: on a terminal their control
// characters are written as visible escapes.
void PrintText(CliContext& ctx, const std::string& text) {
    if (!text.empty()) {
        const std::string console = ConsoleText(text);
        ctx.out << (ctx.services.outIsTerminal ? TerminalSafeText(console) : console) << '\n';
    }
    ctx.out.flush();
}

// The procedure's status lines as they come, and a bar of its position: on a terminal drawn over
// itself, elsewhere a line every 10 %.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    // The status text only grows, so only the part past statusShown_ is written, with one leading
    // newline dropped because each write ends its own line.
    void Show(const CProcedure& procedure) {
        const std::string status = procedure.StatusText();
        if (status.size() > statusShown_) {
            // A terminal bar has no line end yet, so it is closed first and the status does not
            // land on the bar's line.
            EndBarLine();
            std::string added = status.substr(statusShown_);
            if (!added.empty() && added.front() == '\n')
                added.erase(0, 1);
            err_ << added << '\n';
            statusShown_ = status.size();
            // Forgetting the shown percent makes the bar be drawn again under the new status, even
            // at an unchanged percent.
            percentShown_ = -1;
        }
        const int percent = ProgressPercent(0, procedure.BarRange(), procedure.BarPosition());
        // A percent equal to the last one drawn is skipped. Without a terminal, one in the same
        // tenth is skipped too, so 13 after 10 is skipped but 20 is drawn; after a new status (-1)
        // the bar is always drawn.
        if (percent == percentShown_ || (!terminal_ && percentShown_ >= 0 &&
                                         percent / kPercentStep == percentShown_ / kPercentStep))
            return;
        percentShown_ = percent;
        // At 37 % this gives 37*40/100 = 14 '#' cells and 26 '.' cells.
        const int filled = percent * kBarWidth / 100;
        err_ << (terminal_ ? "\r" : "") << "[" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << percent
             << "%" << (terminal_ ? "" : "\n");
        // On a terminal the line stays open after the bar so the next '\r' can draw over it. Only
        // then does EndBarLine owe a newline.
        barOpen_ = terminal_;
        err_.flush();
    }

    // Closes an open terminal bar line so the next text starts on a fresh line. A second call
    // writes nothing.
    void EndBarLine() {
        if (barOpen_)
            err_ << '\n';
        barOpen_ = false;
    }

private:
    std::ostream& err_;
    bool terminal_;
    // Length of the status text already written.
    std::size_t statusShown_ = 0;
    // Stays -1 until a bar has been drawn after the latest status.
    int percentShown_ = -1;
    bool barOpen_ = false;
};

// Builds an upgrade on the shared line and settings. The demonstration keys replace the settings'
// keys only with --demo-keys, and a backup file is set only with --backup.
std::unique_ptr<CSoftwareUpgrade> MakeUpgrade(CliContext& ctx, int address) {
    auto upgrade = std::make_unique<CSoftwareUpgrade>(*ctx.comm, ctx.services.settings);
    if (ctx.invocation.demoKeys)
        upgrade->UseKeys(DemoBootLoaderKeys());
    upgrade->address = address;
    if (ctx.invocation.backup)
        upgrade->backupFile = *ctx.invocation.backup;
    return upgrade;
}

// Only reads and prints the file, opening no line. A file that fails to load gives kCliFailed and
// prints no information.
int RunSoftware(CliContext& ctx) {
    SoftwareFile file;
    std::string text;
    FileMessagePrompter prompter(ctx.services.prompter, ctx.invocation.args[0]);
    if (!LoadSoftwareFile(ctx.invocation.args[0], file, text, prompter, kNoOwner))
        return kCliFailed;
    PrintText(ctx, text);
    return kCliOk;
}

int RunUpgrade(CliContext& ctx) {
    const auto upgrade = MakeUpgrade(ctx, ctx.arguments.address);
    upgrade->path = ctx.invocation.args[0];
    // The file's information is printed even when StartUpgrade returns no procedure, so a refused
    // upgrade still shows what was read. The instrument's information is printed only when its
    // boot loader data is valid.
    const auto procedure = upgrade->StartUpgrade(kNoOwner);
    PrintText(ctx, upgrade->fileInfoText);
    if (upgrade->instrument.bootLoader.valid)
        PrintText(ctx, upgrade->instrumentInfoText);
    if (!procedure)
        return kCliFailed;
    ProgressBar bar(ctx.err, ctx.services.errIsTerminal);
    bar.Show(*procedure);
    // Each callback redraws from the procedure itself. The Show just before draws the starting
    // state.
    RunProcedure(*procedure, ctx.services.clock, [&](const CProcedure&) { bar.Show(*procedure); });
    bar.EndBarLine();
    // Runs after the bar line is closed, whatever the outcome. The exit status comes from the
    // procedure alone.
    upgrade->FinishUpgrade(*procedure, kNoOwner);
    return procedure->Succeeded() ? kCliOk : kCliFailed;
}

// Only DefaultSetUpResult::Succeeded gives kCliOk, and every other result gives kCliFailed.
int RunDefaultSetUp(CliContext& ctx) {
    return MakeUpgrade(ctx, ctx.arguments.address)->MakeDefaultSetUp(kNoOwner) ==
                   DefaultSetUpResult::Succeeded
               ? kCliOk
               : kCliFailed;
}

} // namespace

// The details strings are static, so the c_str() pointers placed in the table stay valid after the
// function returns.
std::vector<CliCommand> UpgradeCliCommands() {
    static const std::string keys =
        std::string("The boot loader keys are those of the settings, section [") +
        kBootLoaderSection +
        "];\n"
        "--demo-keys uses the demonstration's (the simulator's) for this run. The\n"
        "question before the work is asked on the terminal; --yes answers it Yes, and\n"
        "without a terminal or --yes the command is refused. With --backup BAK the\n"
        "instrument's set-up is backed up into the file BAK after the question; when\n"
        "that fails, nothing is sent to the instrument and the status is 1.\n";
    static const std::string upgradeDetails =
        "Loads the software file into the instrument at --address (1-247) through its\n"
        "boot loader, as the upgrade dialog does: the file's and the instrument's\n"
        "program information go to standard output, the progress to standard error.\n" +
        keys;
    static const std::string defaultDetails =
        "Orders the instrument at --address (1-247) to make a default set-up: its\n"
        "calibration and set-up are lost.\n" +
        keys;
    return {
        {"software", "software FILE", "show a software file's information",
         "Reads FILE as a software upgrade file (a program image or a flash image) and\n"
         "writes its information, one line per line. No line is opened.\n",
         1, 1, false, false, nullptr, RunSoftware},
        {"upgrade", "upgrade FILE --address N [--backup BAK] [--yes] [--demo-keys]",
         "load new software into an instrument", upgradeDetails.c_str(), 1, 1, true, false,
         CheckAddressOption, RunUpgrade, true, kCliFailed, kCliBackupFirst},
        {"default-setup", "default-setup --address N [--backup BAK] [--yes] [--demo-keys]",
         "make a default set-up in an instrument", defaultDetails.c_str(), 0, 0, true, false,
         CheckAddressOption, RunDefaultSetUp, true, kCliFailed, kCliBackupFirst},
    };
}

} // namespace pondix
