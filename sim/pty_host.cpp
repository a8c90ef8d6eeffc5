#include "sim/pty_host.h"

#include "sim/line_server.h"
#include "sim/wire_pace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace pondix::sim {

namespace {
std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

constexpr const char* kPtyFolder = "/dev/pts/";

// The target of the symbolic link at path; empty when there is no link there.
std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The link may go where nothing is, or replace a link to a pseudo-terminal that is gone (left by a
// simulator that was stopped without removing it). A simulator that was killed leaves its link
// naming its pseudo-terminal, whose number the system hands out again, often to the next
// simulator: a link to the device just made (ownDevice) is taken over too. Anything else belongs
// to the user, or to a simulator still running.
bool LinkPathFree(const std::string& path, const std::string& ownDevice) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISLNK(info.st_mode))
        return false;
    const std::string target = LinkTarget(path);
    if (target.rfind(kPtyFolder, 0) != 0)
        return false;
    struct stat device {};
    return target == ownDevice || ::stat(path.c_str(), &device) != 0;
}

} // namespace

PtyHost::PtyHost(Bus& bus) : PtyHost(bus, Options{}) {}

PtyHost::PtyHost(Bus& bus, Options options) : bus_(bus), options_(std::move(options)) {}

PtyHost::~PtyHost() {
    Stop();
}

bool PtyHost::Start(std::string& error) {
    std::lock_guard lock(mutex_);
    if (serving_.Running())
        return true;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    char name[PATH_MAX] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        error = SystemError("pseudo-terminal set-up");
        ::close(master);
        return false;
    }
    // Holding the slave side open keeps the device alive, and its raw settings, while the master
    // program closes and reopens it.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        error = SystemError(name);
        CloseFd(slave);
        ::close(master);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(slave, TCSANOW, &tio);
    // A program that sets no rate finds the line's own.
    if (options_.followTerminalBaud)
        SetTerminalBaudRate(slave, options_.wireBaud);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    if (!serving_.Prepare()) {
        error = SystemError("pipe");
        CloseFd(slave);
        ::close(master);
        return false;
    }
    if (!options_.linkPath.empty()) {
        // Put the link in place in one step, so that it never names nothing while it is moved;
        // the temporary name is this process's own, so no file of the user's is touched.
        const std::string temporary = options_.linkPath + ".new-" + std::to_string(::getpid());
        const bool free = LinkPathFree(options_.linkPath, name);
        const bool made = free && ::symlink(name, temporary.c_str()) == 0;
        if (!made || ::rename(temporary.c_str(), options_.linkPath.c_str()) != 0) {
            error = free ? SystemError(options_.linkPath.c_str())
                         : options_.linkPath +
                               ": exists and is not a link of the simulator; give another path";
            if (made)
                ::unlink(temporary.c_str());
            serving_.Stop();
            CloseFd(slave);
            ::close(master);
            return false;
        }
    }
    masterFd_ = master;
    heldSlaveFd_ = slave;
    slavePath_ = name;
    serving_.Run([this, master](int wakeFd) { Serve(master, wakeFd); });
    return true;
}

void PtyHost::Stop() {
    std::lock_guard lock(mutex_);
    if (!serving_.Running())
        return;
    serving_.Stop();
    // The link goes only while it still names this device: a file put there since stays.
    if (!options_.linkPath.empty() && LinkTarget(options_.linkPath) == slavePath_)
        ::unlink(options_.linkPath.c_str());
    CloseFd(masterFd_);
    CloseFd(heldSlaveFd_);
    slavePath_.clear();
}

bool PtyHost::Running() const {
    std::lock_guard lock(mutex_);
    return serving_.Running();
}

std::string PtyHost::DevicePath() const {
    std::lock_guard lock(mutex_);
    if (slavePath_.empty())
        return {};
    return options_.linkPath.empty() ? slavePath_ : options_.linkPath;
}

std::string PtyHost::SlavePath() const {
    std::lock_guard lock(mutex_);
    return slavePath_;
}

void PtyHost::Serve(int masterFd, int wakeFd) {
    WireOptions wire;
    wire.wireBaud = options_.wireBaud;
    wire.silenceMicros = options_.silenceMicros;
    wire.echo = options_.echo;
    wire.followTerminalBaud = options_.followTerminalBaud;
    wire.wholeReplies = options_.wholeReplies;
    wire.busyWait = options_.busyWait;
    // The held slave side sees the settings the program gives its own descriptor of the device.
    if (options_.hearOnlyAtWireBaud && options_.wireBaud > 0) {
        const int slaveFd = heldSlaveFd_;
        wire.hears = [this, slaveFd] { return TerminalBaudRate(slaveFd) == options_.wireBaud; };
    }
    ServeLine(bus_, wire, StreamKind::Terminal, masterFd, wakeFd, -1, counters_);
}

} // namespace pondix::sim
