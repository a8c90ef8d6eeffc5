#include "platform/qt_serial_line.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <chrono>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#endif

namespace pondix {
namespace {

std::string SystemText(int error) {
    return std::strerror(error);
}

// The path opened for a name: an absolute path as it stands; a path with a folder in it from the
// working folder; a bare name under /dev, or in the working folder when only there it exists.
QString SystemLocation(const QString& device) {
#ifdef Q_OS_UNIX
    if (device.startsWith(u'/'))
        return device;
    const QString local = QFileInfo(device).absoluteFilePath();
    if (device.contains(u'/'))
        return local;
    const QString underDev = QStringLiteral("/dev/") + device;
    return !QFileInfo::exists(underDev) && QFileInfo::exists(device) ? local : underDev;
#else
    return device;
#endif
}

QSerialPort::Parity ToQtParity(char parity, bool& known) {
    known = true;
    switch (parity) {
    case 'N':
        return QSerialPort::NoParity;
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    default:
        known = false;
        return QSerialPort::NoParity;
    }
}

#ifdef Q_OS_UNIX
std::int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr short kGoneEvents = POLLHUP | POLLERR | POLLNVAL;

// Waits for the events on the descriptor until the deadline; the events seen, 0 when none came.
short WaitFor(int fd, short events, std::int64_t untilMicros) {
    for (;;) {
        const std::int64_t left = std::max<std::int64_t>(untilMicros - NowMicros(), 0);
        const timespec timeout{static_cast<time_t>(left / 1'000'000),
                               static_cast<long>(left % 1'000'000 * 1000)};
        pollfd entry{fd, events, 0};
        const int ready = ::ppoll(&entry, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return POLLERR;
        return ready == 0 ? short{0} : entry.revents;
    }
}
#endif

constexpr int kRtuCharacterBits = 11;
// Bytes that came this many character times ago or less belong to a reply still coming in.
constexpr int kFlowingCharacters = 2;
// A reader sleeping through a reply wakes this many character times before its last byte is due,
// and at least this long before: a sleep may end that late.
constexpr std::int64_t kWakeMarginCharacters = 2;
constexpr int kLateSleepMicros = 300;
// A reply that comes whole is waited for whole until this many character times after it could
// have been in; then it is taken as it comes.
constexpr std::int64_t kLateFrameCharacters = 4;
// The largest minimum read a terminal holds (its VMIN is one byte).
constexpr std::size_t kMaxMinimumRead = 255;

} // namespace

QtSerialLine::QtSerialLine() = default;

QtSerialLine::~QtSerialLine() {
    Close();
}

void QtSerialLine::MoveToThread(QThread* thread) {
    port_.moveToThread(thread);
}

OpenResult QtSerialLine::Open(const std::string& device) {
    Close();
    const QString name = QString::fromStdString(device);
    if (name.isEmpty())
        return {OpenError::NotFound, SystemText(ENOENT)};
    const QString location = SystemLocation(name);
#ifdef Q_OS_UNIX
    // Checked before QSerialPort takes its lock file, which it would do even for a missing device.
    // The message names the path tried, which may not be what was typed.
    if (!QFileInfo::exists(location))
        return {OpenError::NotFound, location.toStdString() + ": " + SystemText(ENOENT)};
#endif
    port_.setPortName(location);
    location_ = location;
    delivery_ = Delivery::Unknown;
#ifdef Q_OS_UNIX
    minimumRead_ = -1;
#endif
    if (port_.open(QIODevice::ReadWrite))
        return {};
    return OpenFailure(location);
}

OpenResult QtSerialLine::OpenFailure(const QString& device) {
    const QSerialPort::SerialPortError error = port_.error();
    const std::string text = port_.errorString().toStdString();
    port_.clearError();
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return {OpenError::NotFound, text};
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        // QSerialPort reports a refused device, a device opened exclusively elsewhere and a
        // lock file held by another program alike; only the first is the user's permission.
        const QByteArray path = SystemLocation(device).toLocal8Bit();
        if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return {OpenError::PermissionDenied, SystemText(EACCES)};
        return {OpenError::Busy, SystemText(EBUSY)};
#else
        // Windows refuses a port that another program holds with "access denied".
        Q_UNUSED(device);
        return {OpenError::Busy, text};
#endif
    }
    default:
        return {OpenError::Other, text};
    }
}

bool QtSerialLine::Configure(const LineSettings& settings, std::string& reason) {
    if (!port_.isOpen()) {
        reason = port_.tr("Device is not open").toStdString();
        return false;
    }
    bool parityKnown = false;
    const QSerialPort::Parity parity = ToQtParity(settings.parity, parityKnown);
    const bool dataBitsKnown = settings.dataBits >= 5 && settings.dataBits <= 8;
    const bool stopBitsKnown = settings.stopBits == 1 || settings.stopBits == 2;
    if (!parityKnown || !dataBitsKnown || !stopBitsKnown) {
        reason = SystemText(EINVAL);
        return false;
    }

    // A character's time on the wire: an RTU character has 11 bits whatever the parity (start,
    // 8 data, parity or a second stop bit, stop).
    charMicros_ =
        settings.baudRate > 0 ? std::int64_t{kRtuCharacterBits} * 1'000'000 / settings.baudRate : 0;

    port_.clearError();
#ifdef Q_OS_UNIX
    minimumRead_ = -1; // QSerialPort sets the terminal anew
#endif
    delivery_ = Delivery::Unknown;
    bool applied = port_.setBaudRate(settings.baudRate);
    applied = port_.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) && applied;
    applied = port_.setParity(parity) && applied;
    applied =
        port_.setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        applied;
    applied = port_.setFlowControl(QSerialPort::NoFlowControl) && applied;
    if (applied)
        return true;
    reason = port_.errorString().toStdString();
    port_.clearError();
    // A pseudo-terminal carries bytes, not a line: refusing a parity or a rate is harmless there.
    return IsPseudoTerminal();
}

bool QtSerialLine::IsOpen() const {
    return port_.isOpen();
}

void QtSerialLine::Close() {
    if (port_.isOpen())
        port_.close();
    port_.clearError();
    pending_.clear();
    frameLeft_ = 0;
    frameDueMicros_ = 0;
}

void QtSerialLine::Lost() {
    Close();
}

void QtSerialLine::Purge() {
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
    pending_.clear();
    frameLeft_ = 0;
    frameDueMicros_ = 0;
}

void QtSerialLine::ExpectFrame(std::size_t bytes) {
    frameLeft_ = bytes;
    // The reply cannot be whole before the request written last and the reply itself have been
    // on the wire.
    frameDueMicros_ =
        charMicros_ > 0 && bytes > 0 && writtenAtMicros_ > 0
            ? writtenAtMicros_ + static_cast<std::int64_t>(writtenBytes_ + bytes) * charMicros_
            : 0;
}

std::size_t QtSerialLine::Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) {
    if (!port_.isOpen() || count == 0)
        return 0;
#ifdef Q_OS_UNIX
    return WriteDescriptor(data, count, totalTimeoutMs);
#endif
    port_.clearError();
    const QDeadlineTimer deadline(std::max(totalTimeoutMs, 0));
    const qint64 before = port_.bytesToWrite();
    if (port_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(count)) < 0) {
        port_.clearError();
        return 0;
    }
    while (port_.bytesToWrite() > 0 && !LineHungUp()) {
        const auto remaining = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
        if (!port_.waitForBytesWritten(remaining) || deadline.hasExpired())
            break;
    }
    const qint64 unwritten =
        std::clamp<qint64>(port_.bytesToWrite() - before, 0, static_cast<qint64>(count));
    if (port_.bytesToWrite() > 0)
        port_.clear(QSerialPort::Output); // what missed its time must not go out later
    port_.clearError();
    return count - static_cast<std::size_t>(unwritten);
}

ReadResult QtSerialLine::Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                              int totalTimeoutMs) {
    ReadResult result;
    if (!port_.isOpen()) {
        result.failed = true;
        return result;
    }
#ifdef Q_OS_UNIX
    return ReadDescriptor(buffer, count, interByteMs, totalTimeoutMs);
#endif
    port_.clearError();
    const QDeadlineTimer total(std::max(totalTimeoutMs, 0));
    const auto takeArrived = [&] {
        const qint64 n = port_.read(reinterpret_cast<char*>(buffer + result.count),
                                    static_cast<qint64>(count - result.count));
        if (n > 0)
            result.count += static_cast<std::size_t>(n);
    };
    takeArrived();
    while (result.count < count) {
        if (LineHungUp()) {
            result.failed = true;
            break;
        }
        qint64 wait = total.remainingTime();
        if (wait <= 0)
            break;
        if (result.count > 0 && interByteMs > 0)
            wait = std::min<qint64>(wait, interByteMs);
        if (!port_.waitForReadyRead(static_cast<int>(wait))) {
            // The wait was either the rest of the total or the inter-byte limit: both end the read.
            const QSerialPort::SerialPortError error = port_.error();
            result.failed = (error != QSerialPort::TimeoutError && error != QSerialPort::NoError) ||
                            LineHungUp();
            break;
        }
        takeArrived();
    }
    port_.clearError();
    return result;
}

#ifdef Q_OS_UNIX
std::size_t QtSerialLine::WriteDescriptor(const std::uint8_t* data, std::size_t count,
                                          int totalTimeoutMs) {
    const int fd = static_cast<int>(port_.handle());
    const std::int64_t deadline = NowMicros() + std::int64_t{std::max(totalTimeoutMs, 0)} * 1000;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const short events = WaitFor(fd, POLLOUT, deadline);
            if ((events & POLLOUT) != 0)
                continue;
            if ((events & kGoneEvents) != 0)
                Lost();
            break;
        }
        Lost(); // the device refuses to take bytes: it has gone
        break;
    }
    if (done < count && port_.isOpen())
        ::tcflush(fd, TCOFLUSH); // what missed its time must not go out later
    writtenAtMicros_ = NowMicros();
    writtenBytes_ = done;
    return done;
}

void QtSerialLine::SetMinimumRead(int fd, std::size_t bytes) {
    // A terminal's minimum read (VMIN, with no read timer) is the number of bytes it holds before
    // it reports input: the thread is woken once they are all in, not for every part. 0 and 1
    // alike report the first byte.
    const auto minimum =
        static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(bytes, 1), kMaxMinimumRead));
    if (minimum == minimumRead_ || (minimum == 1 && minimumRead_ == 0))
        return;
    // The settings are read once after QSerialPort has set them; from then on only this changes.
    if (minimumRead_ < 0 && ::tcgetattr(fd, &terminal_) != 0)
        return;
    terminal_.c_cc[VMIN] = static_cast<cc_t>(minimum);
    terminal_.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &terminal_) == 0)
        minimumRead_ = minimum;
}

void QtSerialLine::SleepThroughParts(int fd, std::size_t frame, std::int64_t dueMicros,
                                     std::int64_t untilMicros) {
    // The bytes stay on the terminal while the thread sleeps. The reply cannot be whole before
    // dueMicros; what has come of it by then has come by the time it is counted, so the rest
    // cannot come later than its own time on the wire from then on.
    const auto sleepUntil = [&](std::int64_t wakeAt) {
        const std::int64_t now = NowMicros();
        if (wakeAt > now)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::min(untilMicros, wakeAt) - now));
    };
    const std::int64_t wakeAt = dueMicros - replyLateness_.MarginMicros();
    const bool slept = wakeAt > NowMicros() && wakeAt < untilMicros;
    sleepUntil(wakeAt);
    const std::int64_t woke = NowMicros();
    if (slept)
        replyLateness_.Note(wakeAt, woke);
    int held = 0;
    if (woke >= untilMicros || ::ioctl(fd, FIONREAD, &held) != 0 || held <= 0)
        return; // nothing yet: the reply is late or does not come
    const auto in = static_cast<std::size_t>(held);
    if (in >= frame) {
        // Whole long before it could have been on the wire: the line is faster than its baud
        // rate (a pseudo-terminal without wire time), and sleeping for replies only delays them.
        // (A reply whole just before its time only says that the write was noted late.)
        if (woke < dueMicros - static_cast<std::int64_t>(frame) * charMicros_ / 2)
            delivery_ = Delivery::Whole;
        return;
    }
    if (frame - in > 1)
        sleepUntil(woke + static_cast<std::int64_t>(frame - in) * charMicros_ - charMicros_ / 2);
}

bool QtSerialLine::Drain() {
    const int fd = static_cast<int>(port_.handle());
    for (;;) {
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            pending_.append(chunk, static_cast<qsizetype>(n));
            lastArrivalMicros_ = NowMicros();
            if (static_cast<std::size_t>(n) < sizeof chunk)
                return true; // all there was
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A raw terminal with nothing waiting reads 0 bytes or would block; anything else (the
        // far side of a pseudo-terminal closed) means the device has gone.
        return n == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

ReadResult QtSerialLine::ReadDescriptor(std::uint8_t* buffer, std::size_t count, int interByteMs,
                                        int totalTimeoutMs) {
    ReadResult result;
    const int fd = static_cast<int>(port_.handle());
    // Bytes the port took in while the program's event loop ran follow those held here.
    if (port_.bytesAvailable() > 0)
        pending_.append(port_.readAll());
    const std::int64_t start = NowMicros();
    const std::int64_t totalEnd = start + std::int64_t{std::max(totalTimeoutMs, 0)} * 1000;
    std::int64_t lastByteAt = start;
    const auto take = [&] {
        const auto n =
            std::min<std::size_t>(static_cast<std::size_t>(pending_.size()), count - result.count);
        if (n == 0)
            return;
        std::memcpy(buffer + result.count, pending_.constData(), n);
        pending_.remove(0, static_cast<qsizetype>(n));
        result.count += n;
        frameLeft_ -= std::min(frameLeft_, n);
        lastByteAt = NowMicros();
    };
    const auto gone = [&] {
        result.failed = true;
        take(); // what came before the device went is still delivered
        Lost();
    };

    take();
    bool waited = false;        // a wait or a sleep has passed since the last drain
    short seen = 0;             // what the last wait saw on the descriptor
    std::size_t learnFrame = 0; // the expected reply whose first part shows how replies come
    while (result.count < count) {
        const auto before = pending_.size();
        if (!Drain()) {
            gone();
            break;
        }
        if (learnFrame > 0 && pending_.size() > before) {
            delivery_ = static_cast<std::size_t>(pending_.size() - before) >= learnFrame
                            ? Delivery::Whole
                            : Delivery::Parts;
            learnFrame = 0;
        }
        // A descriptor that signals a hang-up and has nothing to read has gone (a USB adapter
        // pulled out signals input as well, and then reads nothing).
        if (waited && pending_.size() == before) {
            if (seen == 0)
                seen = WaitFor(fd, POLLIN, 0);
            if ((seen & kGoneEvents) != 0) {
                gone();
                break;
            }
        }
        take();
        if (result.count >= count)
            break;
        const std::int64_t now = NowMicros();
        std::int64_t waitEnd = totalEnd;
        if (result.count > 0 && interByteMs > 0)
            waitEnd = std::min(waitEnd, lastByteAt + std::int64_t{interByteMs} * 1000);
        if (now >= waitEnd)
            break;
        // What has still to come in: the rest of this read, or of the expected reply when that
        // is longer, so that one wait covers every part of it.
        const auto arrived = static_cast<std::size_t>(pending_.size());
        const std::size_t missing =
            std::max(count - result.count, frameLeft_ > arrived ? frameLeft_ - arrived : 0);
        waited = true;
        const std::int64_t margin =
            std::max(kWakeMarginCharacters * charMicros_, std::int64_t{kLateSleepMicros});
        if (frameDueMicros_ > 0) {
            // The first wait for the expected reply, while nothing of it has come: the terminal
            // wakes the thread once the whole reply is in. A line that hands replies over in
            // parts (byte by byte) would wake it for each, in the kernel: there the thread
            // sleeps until shortly before the reply can be whole, and leaves the parts on the
            // terminal. A reply that is shorter than expected, late or missing is taken as it
            // comes once the whole would have been in. How the line hands replies over is
            // learnt from the first reply after it is set up, which is waited for as it comes.
            const std::int64_t due = std::exchange(frameDueMicros_, 0);
            if (delivery_ == Delivery::Unknown) {
                learnFrame = missing;
            } else if (arrived == 0 && result.count == 0) {
                if (delivery_ == Delivery::Parts)
                    SleepThroughParts(fd, missing, due, waitEnd);
                SetMinimumRead(fd, missing);
                const std::int64_t wholeBy = std::max(due, NowMicros());
                seen = WaitFor(
                    fd, POLLIN,
                    std::min(waitEnd, wholeBy + margin + kLateFrameCharacters * charMicros_));
                continue;
            }
        }
        const bool flowing =
            charMicros_ > 0 &&
            (result.count > 0 || now - lastArrivalMicros_ < kFlowingCharacters * charMicros_);
        if (flowing) {
            // The reply is coming: the bytes still missing need their time on the wire, and
            // nothing is gained by waking for each of them. The thread sleeps through all but
            // the last of them (a sleep may end late), then the terminal wakes it once they are
            // all in; a reply shorter than expected is taken when the whole would have come.
            const std::int64_t wireEnd = now + static_cast<std::int64_t>(missing) * charMicros_;
            if (wireEnd - margin > now) {
                const std::int64_t sleepEnd = std::min(waitEnd, wireEnd - margin);
                std::this_thread::sleep_for(std::chrono::microseconds(sleepEnd - now));
                seen = 0;
                continue;
            }
            SetMinimumRead(fd, missing);
            seen = WaitFor(fd, POLLIN, std::min(waitEnd, wireEnd + margin));
            continue;
        }
        SetMinimumRead(fd, 1);
        seen = WaitFor(fd, POLLIN, waitEnd);
    }
    return result;
}
#endif

bool QtSerialLine::LineHungUp() const {
#ifdef Q_OS_UNIX
    // QSerialPort waits for input only, so a device that has gone (which signals a hang-up, not
    // input) would keep it polling until the limit; asking the descriptor directly ends that at
    // once.
    const auto handle = port_.handle();
    if (handle < 0)
        return true;
    pollfd entry{static_cast<int>(handle), POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0)
        return false;
    return (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (entry.revents & POLLIN) == 0;
#else
    return false;
#endif
}

bool QtSerialLine::IsPseudoTerminal() const {
#ifdef Q_OS_UNIX
    const QString canonical = QFileInfo(location_).canonicalFilePath();
    return canonical.startsWith(QStringLiteral("/dev/pts/")) ||
           canonical.startsWith(QStringLiteral("/dev/ttys")); // Linux, macOS
#else
    return false;
#endif
}

} // namespace pondix
