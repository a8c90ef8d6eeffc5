#pragma once
// The thin file layer under the set-up files: exclusive opening, byte reads and writes, relative
// seeking and closing. A failure shows the operating system's own text in an error box (platform
// default caption) owned by the given window, and the call returns false.
#include "platform/owner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pondix {

class Prompter;

using FileHandle = int;
inline constexpr FileHandle kNoFileHandle = -1;

enum class SeekOrigin { Begin, Current, End };

// Creates the file, or empties an existing one, for reading and writing. No other program (or
// other handle of this one) can hold the file while it is open.
bool CreateFileForWriting(const std::string& path, FileHandle& handle, Prompter& prompter,
                          OwnerHandle owner);
// Opens an existing file, for reading only when readOnly is set, without sharing.
bool OpenExistingFile(const std::string& path, bool readOnly, FileHandle& handle,
                      Prompter& prompter, OwnerHandle owner);
// Moves the file position; newPosition receives the position from the beginning.
bool SetFilePosition(FileHandle handle, std::int64_t distance, SeekOrigin origin,
                     std::int64_t& newPosition, Prompter& prompter, OwnerHandle owner);
// Reads up to count bytes; fewer only at the end of the file.
bool ReadFileBytes(FileHandle handle, char* buffer, std::size_t count, std::size_t& bytesRead,
                   Prompter& prompter, OwnerHandle owner);
// Writes all of the bytes.
bool WriteFileBytes(FileHandle handle, std::string_view bytes, Prompter& prompter,
                    OwnerHandle owner);
// Closes the handle and clears it; reports nothing. False when closing failed.
bool CloseFile(FileHandle& handle);

// True when a regular file exists at the path.
bool RegularFileExists(const std::string& path);
// Copies a file over another one (an older target is replaced only once the copy is complete).
// On failure returns false with the operating system's text in error.
bool CopyFileReplacing(const std::string& from, const std::string& to, std::string& error);

} // namespace pondix
