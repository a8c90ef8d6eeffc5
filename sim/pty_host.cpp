#include "sim/pty_host.h"

#include "sim/bus_line.h"
#include "sim/rtu_framer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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
// simulator that was stopped without removing it). Anything else belongs to the user.
bool LinkPathFree(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISLNK(info.st_mode))
        return false;
    struct stat device {};
    return LinkTarget(path).rfind(kPtyFolder, 0) == 0 && ::stat(path.c_str(), &device) != 0;
}

// Waits on the descriptors for at most micros (forever when negative).
int PollFor(pollfd* fds, nfds_t count, std::int64_t micros) {
    if (micros < 0)
        return ::ppoll(fds, count, nullptr, nullptr);
    timespec timeout{static_cast<time_t>(micros / 1'000'000),
                     static_cast<long>(micros % 1'000'000 * 1000)};
    return ::ppoll(fds, count, &timeout, nullptr);
}

std::int64_t MonotonicMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

PtyHost::PtyHost(Bus& bus) : PtyHost(bus, Options{}) {}

PtyHost::PtyHost(Bus& bus, Options options) : bus_(bus), options_(std::move(options)) {}

PtyHost::~PtyHost() {
    Stop();
}

bool PtyHost::Start(std::string& error) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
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
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = SystemError("pipe");
        CloseFd(slave);
        ::close(master);
        return false;
    }
    if (!options_.linkPath.empty()) {
        // Put the link in place in one step, so that it never names nothing while it is moved;
        // the temporary name is this process's own, so no file of the user's is touched.
        const std::string temporary = options_.linkPath + ".new-" + std::to_string(::getpid());
        const bool free = LinkPathFree(options_.linkPath);
        const bool made = free && ::symlink(name, temporary.c_str()) == 0;
        if (!made || ::rename(temporary.c_str(), options_.linkPath.c_str()) != 0) {
            error = free ? SystemError(options_.linkPath.c_str())
                         : options_.linkPath +
                               ": exists and is not a link of the simulator; give another path";
            if (made)
                ::unlink(temporary.c_str());
            CloseFd(wakePipe_[0]);
            CloseFd(wakePipe_[1]);
            CloseFd(slave);
            ::close(master);
            return false;
        }
    }
    masterFd_ = master;
    heldSlaveFd_ = slave;
    slavePath_ = name;
    thread_ = std::thread(&PtyHost::Serve, this, masterFd_, wakePipe_[0]);
    return true;
}

void PtyHost::Stop() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable())
        return;
    const char wake = 'x';
    (void)!::write(wakePipe_[1], &wake, 1);
    thread_.join();
    // The link goes only while it still names this device: a file put there since stays.
    if (!options_.linkPath.empty() && LinkTarget(options_.linkPath) == slavePath_)
        ::unlink(options_.linkPath.c_str());
    CloseFd(masterFd_);
    CloseFd(heldSlaveFd_);
    CloseFd(wakePipe_[0]);
    CloseFd(wakePipe_[1]);
    slavePath_.clear();
}

bool PtyHost::Running() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable();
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

bool PtyHost::WaitForStop(int wakeFd, int ms) const {
    pollfd wake{wakeFd, POLLIN, 0};
    return PollFor(&wake, 1, std::int64_t{ms} * 1000) > 0;
}

void PtyHost::WriteAll(int masterFd, int wakeFd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;
        // Nobody reads the other side: give it a moment, then drop the rest of the reply.
        pollfd fds[2] = {{masterFd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        if (PollFor(fds, 2, 100'000) <= 0 || (fds[1].revents & POLLIN) != 0)
            return;
    }
}

std::int64_t PtyHost::DueMicros(const Outgoing& reply, std::size_t index) const {
    return reply.startMicros + WireTimeMicros(index + 1, options_.wireBaud);
}

void PtyHost::Serve(int masterFd, int wakeFd) {
    const std::int64_t charMicros = WireTimeMicros(1, options_.wireBaud);
    RtuFramer framer(options_.silenceMicros > 0 ? options_.silenceMicros
                                                : FrameSilenceMicros(options_.wireBaud),
                     charMicros);
    std::deque<Outgoing> outgoing;
    std::int64_t replyLineFreeAt = 0; // when the last reply byte planned has gone over the wire

    // Each frame is answered once it has gone over the wire and the instrument's delay has
    // passed, after any reply still going out.
    auto plan = [&](const std::vector<Bytes>& frames) {
        for (const Bytes& frame : frames) {
            ++framesReceived_;
            if (!outgoing.empty())
                ++overlappingRequests_;
            Reply reply = bus_.Handle(frame);
            if (reply.Silent())
                continue;
            Outgoing next;
            next.startMicros =
                std::max(framer.LineFreeAt() + std::int64_t{reply.delayMs} * 1000, replyLineFreeAt);
            next.bytes = std::move(reply.bytes);
            replyLineFreeAt = DueMicros(next, next.bytes.size() - 1);
            outgoing.push_back(std::move(next));
        }
    };
    // Writes the reply bytes whose time has come, several at once when the thread woke late.
    auto sendDue = [&] {
        const std::int64_t now = MonotonicMicros();
        while (!outgoing.empty()) {
            Outgoing& reply = outgoing.front();
            std::size_t due = reply.sent;
            while (due < reply.bytes.size() && DueMicros(reply, due) <= now)
                ++due;
            if (due == reply.sent)
                return;
            if (reply.sent == 0)
                ++repliesSent_; // counted first: the reader may see the bytes at once
            WriteAll(masterFd, wakeFd,
                     Bytes(reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.sent),
                           reply.bytes.begin() + static_cast<std::ptrdiff_t>(due)));
            reply.sent = due;
            if (reply.sent < reply.bytes.size())
                return;
            outgoing.pop_front();
        }
    };

    std::uint8_t buffer[512];
    for (;;) {
        sendDue();
        std::int64_t wakeAt = -1;
        if (!outgoing.empty())
            wakeAt = DueMicros(outgoing.front(), outgoing.front().sent);
        if (framer.Holding() && (wakeAt < 0 || framer.SilenceEndsAt() < wakeAt))
            wakeAt = framer.SilenceEndsAt();
        pollfd fds[2] = {{masterFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = PollFor(
            fds, 2, wakeAt < 0 ? -1 : std::max<std::int64_t>(wakeAt - MonotonicMicros(), 0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN) != 0)
            return;
        if (ready == 0) {
            if (framer.Holding() && MonotonicMicros() >= framer.SilenceEndsAt())
                plan(framer.Silence());
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
            if (n > 0) {
                if (options_.echo)
                    WriteAll(masterFd, wakeFd, Bytes(buffer, buffer + n));
                plan(framer.Feed(buffer, static_cast<std::size_t>(n), MonotonicMicros()));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // The other side is gone for the moment: wait for it without spinning.
        if (WaitForStop(wakeFd, 10))
            return;
    }
}

} // namespace pondix::sim
