// pondix-cli's set-up file commands: backup (one instrument, or every instrument on the line),
// restore, diff and edit. They run the same backup, restore and editing of a set-up file as the
// program's dialogs.
#include "cli/cli_command_table.h"
#include "cli/cli_prompter.h"
#include "comm/bus_address.h"
#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/backup.h"
#include "files/restore.h"
#include "files/setup_file.h"
#include "files/setup_file_diff.h"
#include "files/setup_file_edit.h"
#include "files/setup_file_families.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

namespace pondix {
namespace {

// diff: the parameters differ; trouble of any kind is 2, as for diff(1).
constexpr int kCliDiffers = 1;
// The exit status of diff for any trouble, that is, when the instrument's type could not be read
// or the comparison failed.
constexpr int kCliTrouble = 2;

// Without --all, the single-instrument form needs its --address checked; with --all, any --address
// is a misuse.
int CheckBackup(CliContext& ctx) {
    if (!ctx.invocation.all)
        return CheckAddressOption(ctx);
    if (ctx.invocation.address)
        return CliUsageError(ctx.err, "backup --all takes no --address");
    return kCliOk;
}

// The type index the instrument reports; nullopt after the failure has been shown.
std::optional<int> InstrumentType(CliContext& ctx, int address) {
    const TypeIndexResult type = ReadTypeIndex(*ctx.comm, address, reg::kType, kNoOwner);
    if (!type.ok)
        return std::nullopt;
    return type.typeIndex;
}

// The optional information of --info ("\n" in it starts a new line), or the one a dialog
// proposes.
std::string UserInfo(const CliContext& ctx, int typeIndex, int address) {
    if (!ctx.invocation.info)
        return ProposedUserInfo(typeIndex, address, std::time(nullptr));
    std::string text = *ctx.invocation.info;
    // The two characters backslash and n are replaced, and the search goes on from the inserted
    // line feed. "a\nb" typed that way becomes two lines.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, "\n");
    return text;
}

// Each backup gets its own file prompter, so an error about the file names this path; the caller
// must already know the instrument's type.
bool BackUp(CliContext& ctx, int typeIndex, int address, const std::string& path) {
    // A file's error names the file.
    FileMessagePrompter messages(ctx.comm->GetPrompter(), path);
    CSetUpFile file(messages);
    file.SetFileName(path);
    // Only a Done outcome counts as success; every other outcome is a failure for the caller.
    return RunBackup(*ctx.comm, file, typeIndex, address, UserInfo(ctx, typeIndex, address),
                     kNoOwner) == BackupOutcome::Done;
}

// A file name of the instrument: type, address and serial number ("ORV3_1_12-01101.orv").
std::string BackupFileName(int typeIndex, int address, const std::string& serial) {
    std::string name;
    // Characters other than letters, digits, '_' and '-' are dropped, so no blank or path
    // separator from the type name or serial number reaches the file name.
    for (const char c : TypeName(typeIndex) + "_" + std::to_string(address) + "_" + serial) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
            name.push_back(c);
    }
    return name + "." + LoadString(SetUpFileExtensionId(typeIndex));
}

int RunBackupAll(CliContext& ctx) {
    const std::filesystem::path folder = ctx.invocation.args[0];
    // The folder is made when it is not there yet.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A path that exists but is not a folder is reported with the text of ENOTDIR when
    // create_directories gave no error of its own.
    if (error || !std::filesystem::is_directory(folder, error)) {
        ctx.comm->GetPrompter().ShowError(
            kNoOwner, folder.string() + ": " +
                          (error ? error.message() : std::generic_category().message(ENOTDIR)));
        return kCliFailed;
    }
    bool failed = false;
    // Each address from kFirstAddress to kLastAddress is asked once, with the short poll timeout.
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        std::uint16_t live[5] = {};
        const ModbusResult found =
            ctx.comm->ReadRegisters(address, reg::kType, reg::Offset(reg::kSerialLow) + 1,
                                    Exchange::Silent(0, ctx.comm->PollTimeout()), live);
        // A missing port or a failed transmission ends the whole run, since no later address could
        // be read either; any other failed read only means nobody answered at that address.
        if (found == kNoPort || found == kTransmitError) {
            ctx.comm->ShowCommError(found, "", false, kNoOwner);
            return kCliFailed;
        }
        if (found != kModbusOk)
            continue;
        // live[0] is the type register, because the read starts at reg::kType.
        const int typeIndex = TypeIndex(live[0]);
        const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
        // The line of result goes out after the backup's own messages.
        const std::string head = std::to_string(address) + " " +
                                 (typeIndex == kTypeUnknown ? "?" : TypeName(typeIndex)) + ": ";
        // A type with no set-up family, or whose family has no model, is reported as skipped and
        // does not make the status fail.
        if (family == nullptr || family->makeModel == nullptr) {
            ctx.out << head << "skipped, no set-up backup for this type" << std::endl;
            continue;
        }
        // The serial number comes from the high and low serial registers of the same read, so no
        // second request is made.
        const std::string serial = SerialNumberText(live[reg::Offset(reg::kSerialHigh)],
                                                    live[reg::Offset(reg::kSerialLow)]);
        const std::string path = (folder / BackupFileName(typeIndex, address, serial)).string();
        const bool done = BackUp(ctx, typeIndex, address, path);
        // One failed backup makes the status 1, but the scan goes on through the remaining
        // addresses.
        failed = failed || !done;
        ctx.out << head << (done ? "backed up to " + path : std::string("FAILED, see above"))
                << std::endl;
    }
    return failed ? kCliFailed : kCliOk;
}

// The single-instrument form reads the instrument's type first, and FILE is the first argument.
int RunBackupCommand(CliContext& ctx) {
    if (ctx.invocation.all)
        return RunBackupAll(ctx);
    const int address = ctx.arguments.address;
    const auto type = InstrumentType(ctx, address);
    if (!type)
        return kCliFailed;
    return BackUp(ctx, *type, address, ctx.invocation.args[0]) ? kCliOk : kCliFailed;
}

// Restore reads the type first; errors about FILE are given with its path through the wrapping
// prompter.
int RunRestoreCommand(CliContext& ctx) {
    const auto address = std::optional<int>(ctx.arguments.address);
    const auto type = InstrumentType(ctx, *address);
    if (!type)
        return kCliFailed;
    FileMessagePrompter messages(ctx.comm->GetPrompter(), ctx.invocation.args[0]);
    CSetUpFile file(messages);
    file.SetFileName(ctx.invocation.args[0]);
    return RunRestore(*ctx.comm, file, *type, *address, kNoOwner) == RestoreOutcome::Done
               ? kCliOk
               : kCliFailed;
}

int RunDiffCommand(CliContext& ctx) {
    const auto address = std::optional<int>(ctx.arguments.address);
    const auto type = InstrumentType(ctx, *address);
    if (!type)
        return kCliTrouble;
    // Unlike backup and restore, diff gives the file the program's prompter directly, so a file
    // error is not given the path in front.
    CSetUpFile file(ctx.comm->GetPrompter());
    file.SetFileName(ctx.invocation.args[0]);
    std::vector<SetUpDifference> differences;
    // A false result from CompareSetUpFile is trouble of any kind and gives status 2.
    if (!CompareSetUpFile(*ctx.comm, file, *type, *address, kNoOwner, differences))
        return kCliTrouble;
    for (const SetUpDifference& d : differences)
        ctx.out << d.label << '\t' << d.fileText << '\t' << d.instrumentText << '\n';
    ctx.out.flush();
    return differences.empty() ? kCliOk : kCliDiffers;
}

// Each --set must contain '=' and must not start with it, so an empty label is refused before the
// file is opened; an empty value after '=' is let through to the value check.
int CheckEdit(CliContext& ctx) {
    if (ctx.invocation.sets.empty())
        return CliUsageError(ctx.err, "edit needs --set \"LABEL=VALUE\"");
    for (const std::string& set : ctx.invocation.sets) {
        if (set.find('=') == std::string::npos || set.front() == '=')
            return CliUsageError(ctx.err, "--set takes \"LABEL=VALUE\", not '" + set + "'");
    }
    return kCliOk;
}

// The refusal of a label the file does not name once, with the candidates: the parameters that
// label names, or those whose label holds it.
int RefuseLabel(CliContext& ctx, const SetUpFileEdit& edit, const std::string& label,
                const std::vector<SlotKey>& slots) {
    // No match gives kNoSuchLabel and several matches give kAmbiguousLabel, each with the label
    // filled in.
    std::string text =
        LoadStringWith(slots.empty() ? str::kNoSuchLabel : str::kAmbiguousLabel, {label});
    std::vector<std::string> candidates;
    // For an ambiguous label, each candidate is its slot's register number and its label.
    if (!slots.empty()) {
        for (const SlotKey& slot : slots)
            candidates.push_back(std::to_string(edit.Model().GetSlotRegister(slot)) + "  " +
                                 edit.LabelOf(slot));
    } else {
        // For an unknown label, the candidates are the file's lines with a slot whose label
        // contains the wanted text, compared in lower case, so "temp" finds "Temperature".
        std::string wanted = label;
        for (char& c : wanted)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const SetUpFileLine& line : edit.Lines()) {
            std::string lower = line.label;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (line.slot && !wanted.empty() && lower.find(wanted) != std::string::npos)
                candidates.push_back(line.label);
        }
    }
    if (!candidates.empty())
        text += "\n" + LoadString(str::kLabelCandidates);
    for (const std::string& candidate : candidates)
        text += "\n   " + candidate;
    // The refusal goes to the program's prompter and counts as a refused command line, status 2.
    ctx.services.prompter.ShowError(kNoOwner, text);
    return kCliUsage;
}

// Edits the file alone: the line parameters come from the saved settings, but no instrument is
// asked.
int RunEditCommand(CliContext& ctx) {
    const std::string& path = ctx.invocation.args[0];
    FileMessagePrompter messages(ctx.services.prompter, path);
    // The set-up model stands on the file: its line is never opened.
    CCommSetup lineParameters(ctx.services.settings, ctx.services.ports);
    CSerialComm unopened(lineParameters, ctx.services.line, ctx.services.clock, messages);
    CSetUpFile file(messages);
    file.SetFileName(path);
    const std::unique_ptr<SetUpFileEdit> edit = SetUpFileEdit::Open(unopened, file, kNoOwner);
    // A null edit means the file could not be opened for editing, and the status is 1.
    if (edit == nullptr)
        return kCliFailed;
    for (const std::string& set : ctx.invocation.sets) {
        // The text is split at the first '=', so a value may itself contain '=': "Name=a=b" sets
        // Name to "a=b".
        const std::size_t equals = set.find('=');
        const std::string label = set.substr(0, equals);
        const std::vector<SlotKey> slots = edit->SlotsLabelled(label);
        // The label must name exactly one slot; a label that names none or several is refused with
        // its candidates, before anything is written.
        if (slots.size() != 1)
            return RefuseLabel(ctx, *edit, label, slots);
        if (!SetSlotFromText(edit->Model(), slots.front(), set.substr(equals + 1),
                             ctx.services.prompter, kNoOwner))
            return kCliUsage;
    }
    // The changes are written out before saving, so --dry-run shows the same lines a real edit
    // would.
    for (const SetUpFileChange& change : edit->Changes())
        ctx.out << change.label << '\t' << change.before << " -> " << change.after << '\n';
    ctx.out.flush();
    // --dry-run stops after listing the changes and leaves the file as it was.
    if (ctx.invocation.dryRun)
        return kCliOk;
    // The current time is passed to the save, and a failed save gives status 1.
    return edit->Save(file, std::time(nullptr), kNoOwner) ? kCliOk : kCliFailed;
}

} // namespace

std::vector<CliCommand> SetUpFileCliCommands() {
    return {
        {"backup", "backup FILE --address N [--info TEXT] | backup --all DIR",
         "save instruments' set-up to set-up files",
         "Saves the set-up of the instrument at --address (1-247) to FILE, as the backup\n"
         "dialog does; --info gives the optional information (\\n starts a new line, at\n"
         "most 8 lines), otherwise it is the time, the instrument type and the address.\n"
         "With --all every instrument that answers on the line is saved into the folder\n"
         "DIR, one file each named by type, address and serial number, with a line of\n"
         "result per instrument; the status is 1 if any of them failed.\n",
         1, 1, true, false, CheckBackup, RunBackupCommand, true, kCliFailed, kCliInfoAndAll},
        {"restore", "restore FILE --address N [--yes]", "load a set-up file into an instrument",
         "Loads the set-up of FILE into the instrument at --address (1-247), as the\n"
         "restore dialog does. Its questions are asked on the terminal; --yes answers\n"
         "them all Yes, and without a terminal or --yes the command is refused.\n",
         1, 1, true, false, CheckAddressOption, RunRestoreCommand, true},
        {"diff", "diff FILE --address N", "compare a set-up file with an instrument",
         "Reads the set-up of the instrument at --address (1-247) and writes each\n"
         "parameter whose value differs from FILE: label, value in the file and value in\n"
         "the instrument, separated by tabs. Status 0 when they are equal, 1 when they\n"
         "differ, 2 on trouble.\n",
         1, 1, true, false, CheckAddressOption, RunDiffCommand, true, kCliTrouble},
        {"edit", "edit FILE --set \"LABEL=VALUE\"... [--dry-run]",
         "change parameters of a set-up file",
         "Changes parameters of the set-up file FILE without an instrument, each named by\n"
         "the label view shows, without its colon: a choice by its text or its position\n"
         "(from 0), a number, or a text. Each change is written as LABEL, TAB, old and new\n"
         "value; the file is saved with its safety copy FILE.bak and the information line\n"
         "\"Edited\" and the time. --dry-run only writes what would change. Status 2 for a\n"
         "refused command line, label or value, 1 when the file cannot be read or written.\n",
         1, 1, false, false, CheckEdit, RunEditCommand, false, kCliFailed, kCliSetAndDryRun},
    };
}

} // namespace pondix
