/*
 * Reads a set-up file into an edit, runs its family's set-up sheet on the edit's model, and writes
 * the file when the sheet's actions ask for it. The save action writes the file at its own path,
 * and only when the model differs from what was read. The saveAs action writes to a chosen path
 * and then moves the working file's name there. Both lambdas capture edit, file, prompter and
 * written by reference, so they can run only while DoModal runs inside this function. The result
 * tells whether anything was written, not how the sheet was closed.
 */
#include "files/setup_file_edit_sheet.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/setup_file.h"
#include "files/setup_file_edit.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/setup_sheet.h"

#include <ctime>
#include <filesystem>
#include <memory>

namespace pondix {
namespace {

// Only the last path element is shown, e.g. "/data/unit.set" shows as "unit.set".
std::string ShownName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

bool EditSetUpFileInSheet(CSerialComm& comm, const std::string& path, QWidget* parent) {
    Prompter& prompter = comm.GetPrompter();
    CSetUpFile file(prompter);
    file.SetFileName(path);
    std::unique_ptr<SetUpFileEdit> edit;
    {
        // The wait cursor covers only the read, because the block ends before the sheet opens.
        const auto wait = prompter.WaitCursor();
        edit = SetUpFileEdit::Open(comm, file, ToOwnerHandle(parent));
    }
    // Open has already shown the reason for the refusal, so nothing more is shown here.
    if (!edit)
        return false;
    // Both actions set this, and a later failed save does not clear it, so a file written once
    // still reports true.
    bool written = false;
    SetUpFileActions actions;
    actions.fileName = ShownName(path);
    // OK without a change leaves the file as it is: an "Edited" line alone is no edit.
    actions.save = [&](OwnerHandle owner) {
        if (!edit->Changed())
            return true;
        const auto wait = prompter.WaitCursor();
        if (!edit->Save(file, std::time(nullptr), owner))
            return false;
        written = true;
        return true;
    };
    actions.saveAs = [&](OwnerHandle owner) -> std::optional<std::string> {
        FileChoice choice;
        choice.save = true;
        // An id of 0 means the type has no extension or no filter, and the choice keeps its
        // default for that field.
        if (const int ext = SetUpFileExtensionId(edit->TypeIndex()); ext != 0)
            choice.defaultExtension = LoadString(ext);
        if (const int filter = SetUpFileFilterId(edit->TypeIndex()); filter != 0)
            choice.filter = LoadString(filter);
        // The chooser starts at the working file's current name, which an earlier Save as may have
        // moved.
        choice.initialPath = file.GetFileName();
        std::string chosen;
        if (!prompter.ChooseFile(owner, choice, chosen))
            return std::nullopt;
        // A separate file object is used, so the working file keeps its name if this save fails;
        // only after success does it take the chosen name.
        CSetUpFile copy(prompter);
        copy.SetFileName(chosen);
        {
            const auto wait = prompter.WaitCursor();
            // Save makes what it wrote the unchanged state, so Changed() is false afterwards and a
            // following OK writes nothing more.
            if (!edit->Save(copy, std::time(nullptr), owner))
                return std::nullopt;
        }
        written = true;
        file.SetFileName(chosen);
        // Only Save as confirms with a message; the save on OK is silent.
        prompter.Ask({owner, LoadStringWith(str::kSetUpFileSaved, {chosen}),
                      PromptIcon::Information, PromptButtons::Ok, PromptCaption::AppTitle});
        // The sheet shows this name from now on, without directories, as for the opened file.
        return ShownName(chosen);
    };
    actions.changed = [&] { return edit->Changed(); };
    const std::unique_ptr<CSetUpPropSheet> sheet =
        CSetUpPropSheet::OnFile(comm, edit->Model(), edit->TypeIndex(), actions, parent);
    // A family can have a model but no sheet; that case is reported here, after the file was read.
    if (!sheet) {
        prompter.ShowError(ToOwnerHandle(parent), LoadString(str::kNoSetUpSheetForFile));
        return false;
    }
    (void)sheet->DoModal();
    return written;
}

} // namespace pondix
