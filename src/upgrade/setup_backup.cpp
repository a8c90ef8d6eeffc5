/*
 * Builds a backup file name from the instrument's type, address and local time. It then runs the
 * set-up backup into a given or a generated file before the instrument is changed.
 * BackUpSetUpFirst reads the type first, since both the generated name and the backup need it.
 */
#include "upgrade/setup_backup.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/backup.h"
#include "files/setup_file.h"
#include "files/setup_file_families.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/registers.h"
#include "platform/local_time.h"
#include "resources/string_table.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace pondix {

std::string TimeStampedBackupPath(const std::string& folder, int typeIndex, int address,
                                  std::time_t now) {
    const SetUpFileFamily* family = FindSetUpFileFamily(typeIndex);
    // A type without a set-up file family gives an empty path, which BackUpSetUpFirst reports as a
    // failure.
    if (family == nullptr)
        return {};
    const std::string stamp = LocalTimeText(now, "%Y%m%d-%H%M%S");
    std::string name;
    // Only letters, digits, '_' and '-' are kept, so spaces and punctuation in the type name are
    // dropped.
    for (const char c : TypeName(typeIndex) + "_" + std::to_string(address) + "_" + stamp) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
            name.push_back(c);
    }
    name += "." + LoadString(SetUpFileExtensionId(typeIndex));
    return (std::filesystem::path(folder) / name).string();
}

bool BackUpSetUpFirst(CSerialComm& comm, int address, const std::string& file,
                      const std::string& folder, int failureId, OwnerHandle owner,
                      std::string& written) {
    Prompter& prompter = comm.GetPrompter();
    written.clear();
    const TypeIndexResult type = ReadTypeIndex(comm, address, reg::kType, owner);
    std::string path = file;
    if (type.ok && path.empty()) {
        std::error_code error;
        // The error from making the folder is not checked here.
        std::filesystem::create_directories(folder, error);
        path = TimeStampedBackupPath(folder, type.typeIndex, address, std::time(nullptr));
    }
    bool done = false;
    // A failed type read leaves done false.
    if (type.ok && !path.empty()) {
        CSetUpFile setUpFile(prompter);
        setUpFile.SetFileName(path);
        done = RunBackup(comm, setUpFile, type.typeIndex, address,
                         ProposedUserInfo(type.typeIndex, address, std::time(nullptr)),
                         owner) == BackupOutcome::Done;
    }
    if (!done) {
        // The message names the path, or the folder when no path could be made.
        prompter.ShowError(owner, LoadStringWith(failureId, {path.empty() ? folder : path}));
        return false;
    }
    // written stays cleared on every failure and is set only here.
    written = path;
    return true;
}

} // namespace pondix
