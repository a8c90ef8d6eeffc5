#include "files/file_primitives.h"

#include "platform/prompter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pondix {
namespace {

std::string SystemText(int error) {
    return std::strerror(error);
}

void ShowSystemError(int error, Prompter& prompter, OwnerHandle owner) {
    prompter.ShowError(owner, SystemText(error), PromptCaption::PlatformDefault);
}

// Files are held without sharing: a second opener, in this program or another one, is refused
// while the lock is held. A file held elsewhere reports "busy" rather than the lock call's own
// "try again", which would mean nothing to the user.
int LockExclusive(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? EBUSY : errno;
    }
    return 0;
}

int OpenLocked(const std::string& path, int flags, mode_t mode, int& error) {
    int fd = -1;
    // Opened without waiting, so that a named pipe chosen by mistake cannot hang the program;
    // the reads and writes afterwards wait as usual.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    error = LockExclusive(fd);
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadSome(int fd, char* buffer, std::size_t count, std::size_t& got, int& error) {
    got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, buffer + got, count - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool CreateFileForWriting(const std::string& path, FileHandle& handle, Prompter& prompter,
                          OwnerHandle owner) {
    int error = 0;
    // The file is emptied only once it is ours: truncating before the lock would destroy a file
    // that another program still holds.
    const int fd = OpenLocked(path, O_RDWR | O_CREAT, 0666, error);
    if (fd < 0) {
        ShowSystemError(error, prompter, owner);
        return false;
    }
    while (::ftruncate(fd, 0) != 0) {
        if (errno == EINTR)
            continue;
        error = errno;
        ::close(fd);
        ShowSystemError(error, prompter, owner);
        return false;
    }
    handle = fd;
    return true;
}

bool OpenExistingFile(const std::string& path, bool readOnly, FileHandle& handle,
                      Prompter& prompter, OwnerHandle owner) {
    int error = 0;
    const int fd = OpenLocked(path, readOnly ? O_RDONLY : O_RDWR, 0, error);
    if (fd < 0) {
        ShowSystemError(error, prompter, owner);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        ShowSystemError(EISDIR, prompter, owner);
        return false;
    }
    handle = fd;
    return true;
}

bool SetFilePosition(FileHandle handle, std::int64_t distance, SeekOrigin origin,
                     std::int64_t& newPosition, Prompter& prompter, OwnerHandle owner) {
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t pos = ::lseek(handle, static_cast<off_t>(distance), whence);
    if (pos < 0) {
        ShowSystemError(errno, prompter, owner);
        return false;
    }
    newPosition = static_cast<std::int64_t>(pos);
    return true;
}

bool ReadFileBytes(FileHandle handle, char* buffer, std::size_t count, std::size_t& bytesRead,
                   Prompter& prompter, OwnerHandle owner) {
    int error = 0;
    if (!ReadSome(handle, buffer, count, bytesRead, error)) {
        ShowSystemError(error, prompter, owner);
        return false;
    }
    return true;
}

bool WriteFileBytes(FileHandle handle, std::string_view bytes, Prompter& prompter,
                    OwnerHandle owner) {
    int error = 0;
    if (!WriteAll(handle, bytes, error)) {
        ShowSystemError(error, prompter, owner);
        return false;
    }
    return true;
}

bool CloseFile(FileHandle& handle) {
    if (handle == kNoFileHandle)
        return false;
    const int result = ::close(handle);
    handle = kNoFileHandle;
    return result == 0;
}

bool RegularFileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CopyFileReplacing(const std::string& from, const std::string& to, std::string& error) {
    int code = 0;
    int in = -1;
    do {
        in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    } while (in < 0 && errno == EINTR);
    if (in < 0) {
        error = SystemText(errno);
        return false;
    }
    // A file held by another opener is not copied, as it could be half written.
    if (::flock(in, LOCK_SH | LOCK_NB) != 0) {
        code = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(in);
        error = SystemText(code);
        return false;
    }
    // The copy goes to a temporary file beside the target and replaces the target only when it
    // is complete, so an older copy survives a copy that fails half way.
    std::string temp = to + ".XXXXXX";
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
        error = SystemText(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        std::size_t got = 0;
        if (!ReadSome(in, buffer, sizeof buffer, got, code)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(out, std::string_view(buffer, got), code)) {
            ok = false;
            break;
        }
    }
    struct stat info {};
    if (ok && ::fstat(in, &info) == 0)
        ::fchmod(out, info.st_mode & 07777);
    if (::close(out) != 0 && ok) {
        code = errno;
        ok = false;
    }
    ::close(in);
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0) {
        code = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = SystemText(code);
    }
    return ok;
}

} // namespace pondix
