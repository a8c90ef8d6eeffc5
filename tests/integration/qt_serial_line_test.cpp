// The serial line over a real pseudo-terminal: the test holds the master side, QtSerialLine opens
// the slave device like any serial port.
#include "platform/qt_serial_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pondix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The far end of the line: the master side of a pseudo-terminal, raw.
class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
        slavePath_ = ::ptsname(master_);
    }
    ~PtyPair() { CloseMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return master_ >= 0 && !slavePath_.empty(); }
    const std::string& SlavePath() const { return slavePath_; }

    void Send(const Bytes& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Whatever the line delivers until count bytes are in or the deadline passes.
    Bytes Receive(std::size_t count, int deadlineMs = 2000) {
        Bytes received;
        const auto start = Clock::now();
        while (received.size() < count && MillisSince(start) < deadlineMs) {
            pollfd entry{master_, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0 || (entry.revents & POLLIN) == 0)
                continue;
            std::uint8_t chunk[256];
            const ssize_t n =
                ::read(master_, chunk, std::min(sizeof chunk, count - received.size()));
            if (n <= 0)
                break;
            received.insert(received.end(), chunk, chunk + n);
        }
        return received;
    }
    void CloseMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

class QtSerialLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.Ok()) << "no pseudo-terminal available";
        const OpenResult opened = line_.Open(pty_.SlavePath());
        ASSERT_TRUE(opened.Ok()) << opened.reason;
        std::string reason;
        ASSERT_TRUE(line_.Configure({9600, 'N', 8, 2}, reason)) << reason;
    }

    PtyPair pty_;
    QtSerialLine line_;
};

TEST_F(QtSerialLineTest, CarriesBytesBothWays) {
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    EXPECT_EQ(line_.Write(request.data(), request.size(), 500), request.size());
    EXPECT_EQ(pty_.Receive(request.size()), request);

    const Bytes reply{0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33};
    pty_.Send(reply);
    Bytes buffer(reply.size());
    const ReadResult read = line_.Read(buffer.data(), buffer.size(), 250, 2000);
    EXPECT_EQ(read.count, reply.size());
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(buffer, reply);
}

TEST_F(QtSerialLineTest, ReadsInTwoStepsFromOneReply) {
    // The master reads a reply as 5 bytes, then the rest: the rest must not be lost in between.
    const Bytes reply{0x11, 0x03, 0x04, 0xAA, 0xBB, 0xCC, 0xDD, 0x01, 0x02};
    pty_.Send(reply);
    Bytes buffer(reply.size());
    ASSERT_EQ(line_.Read(buffer.data(), 5, 250, 2000).count, 5u);
    ASSERT_EQ(line_.Read(buffer.data() + 5, 4, 250, 2000).count, 4u);
    EXPECT_EQ(buffer, reply);
}

// With the reply's length announced, the line sleeps while the reply is on the wire and lets the
// terminal hold the bytes until the whole reply is in (its minimum read). Whatever way the reply
// comes, the master's two reads get every byte of it in order; a shorter reply than announced is
// still delivered; and the next exchange, announced or not, reads its bytes too.
TEST_F(QtSerialLineTest, AnnouncedReplyIsReadWholeHoweverItComes) {
    const Bytes request{0x11, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC6, 0x9B};
    const Bytes reply{0x11, 0x03, 0x04, 0xAA, 0xBB, 0xCC, 0xDD, 0x01, 0x02};
    const Bytes exception{0x11, 0x83, 0x02, 0xC1, 0x34};
    struct Case {
        const char* name;
        Bytes sent;
        std::chrono::microseconds byteGap; // 0: all bytes in one write
    };
    // 9600 baud: a character takes 1146 us; the gaps of 1.2 ms and 3 ms come byte by byte at the
    // line's pace and behind it.
    const Case cases[] = {
        {"whole", reply, std::chrono::microseconds(0)},
        {"byte by byte", reply, std::chrono::microseconds(1200)},
        {"behind the line's pace", reply, std::chrono::microseconds(3000)},
        {"shorter than announced", exception, std::chrono::microseconds(0)},
        {"whole again", reply, std::chrono::microseconds(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line_.Purge();
        ASSERT_EQ(line_.Write(request.data(), request.size(), 500), request.size());
        ASSERT_EQ(pty_.Receive(request.size()), request);
        line_.ExpectFrame(reply.size());
        std::thread sender([&] {
            if (c.byteGap.count() == 0) {
                pty_.Send(c.sent);
                return;
            }
            for (const std::uint8_t byte : c.sent) {
                std::this_thread::sleep_for(c.byteGap);
                pty_.Send({byte});
            }
        });
        Bytes buffer(reply.size());
        const ReadResult head = line_.Read(buffer.data(), 5, 250, 3000);
        std::size_t got = head.count;
        if (got == 5 && c.sent.size() > 5) {
            const ReadResult rest = line_.Read(buffer.data() + 5, 4, 250, 3000);
            EXPECT_FALSE(rest.failed);
            got += rest.count;
        }
        sender.join();
        EXPECT_FALSE(head.failed);
        ASSERT_EQ(got, c.sent.size());
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got)), c.sent);
    }

    // An exchange that announces nothing still reads a single byte.
    pty_.Send({0x42});
    std::uint8_t one = 0;
    EXPECT_EQ(line_.Read(&one, 1, 250, 3000).count, 1u);
    EXPECT_EQ(one, 0x42);
}

// The far side goes while the line waits for an announced reply: what came is delivered and the
// read reports the loss, rather than the terminal holding the bytes until the limit.
TEST_F(QtSerialLineTest, FarSideGoneDuringAnAnnouncedReplyIsALoss) {
    const Bytes request{0x11, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC6, 0x9B};
    ASSERT_EQ(line_.Write(request.data(), request.size(), 500), request.size());
    ASSERT_EQ(pty_.Receive(request.size()), request);
    line_.ExpectFrame(9);
    pty_.Send({0x11, 0x03, 0x04});
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty_.CloseMaster();
    });
    Bytes buffer(5);
    const ReadResult read = line_.Read(buffer.data(), 5, 250, 3000);
    closer.join();
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count)),
              (Bytes{0x11, 0x03, 0x04}));
    EXPECT_FALSE(line_.IsOpen());
}

TEST_F(QtSerialLineTest, AcceptsEveryLineSettingOnAPseudoTerminal) {
    for (const int baud : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
        for (const char parity : {'N', 'E', 'O'}) {
            std::string reason;
            EXPECT_TRUE(line_.Configure({baud, parity, 8, 2}, reason))
                << baud << " " << parity << ": " << reason;
        }
    }
    std::string reason;
    EXPECT_FALSE(line_.Configure({9600, 'X', 8, 2}, reason));
    EXPECT_FALSE(reason.empty());

    // The line still carries bytes after all that.
    const Bytes probe{0x55, 0xAA};
    EXPECT_EQ(line_.Write(probe.data(), probe.size(), 500), probe.size());
    EXPECT_EQ(pty_.Receive(probe.size()), probe);
}

TEST_F(QtSerialLineTest, InterByteLimitEndsAShortReply) {
    const Bytes partial{1, 2, 3, 4, 5};
    pty_.Send(partial);
    Bytes buffer(7);
    const auto start = Clock::now();
    const ReadResult read = line_.Read(buffer.data(), 7, 100, 10000);
    EXPECT_EQ(read.count, 5u);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), partial);
    // It was the silence after the fifth byte that ended the read, not the total limit.
    EXPECT_LT(MillisSince(start), 9000);
}

TEST_F(QtSerialLineTest, TotalLimitEndsSilenceAndATrickle) {
    Bytes buffer(40);
    const ReadResult silent = line_.Read(buffer.data(), 5, 50, 300);
    EXPECT_EQ(silent.count, 0u);
    EXPECT_FALSE(silent.failed);

    // One byte every 30 ms never trips the 250 ms inter-byte limit; the 300 ms total ends it. The
    // trickle stops once the read is over.
    std::atomic<bool> readOver{false};
    std::thread trickle([this, &readOver] {
        for (std::uint8_t i = 0; i < 40 && !readOver; ++i) {
            pty_.Send({i});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    const ReadResult read = line_.Read(buffer.data(), 40, 250, 300);
    readOver = true;
    trickle.join();
    EXPECT_GT(read.count, 0u);
    EXPECT_LT(read.count, 40u);
    EXPECT_FALSE(read.failed);
    for (std::size_t i = 0; i < read.count; ++i)
        EXPECT_EQ(buffer[i], i);
}

TEST_F(QtSerialLineTest, PurgeDiscardsPendingInput) {
    pty_.Send({'A', 'B', 'C'});
    std::uint8_t first = 0;
    ASSERT_EQ(line_.Read(&first, 1, 250, 2000).count, 1u); // the input has arrived
    EXPECT_EQ(first, 'A');
    line_.Purge();

    pty_.Send({'D'});
    Bytes buffer(3);
    const ReadResult read = line_.Read(buffer.data(), 3, 100, 1000);
    ASSERT_EQ(read.count, 1u);
    EXPECT_EQ(buffer[0], 'D');
}

TEST_F(QtSerialLineTest, VanishedDeviceFailsCleanlyAndANewOneOpens) {
    pty_.Send({7, 8, 9});
    std::uint8_t first = 0;
    ASSERT_EQ(line_.Read(&first, 1, 250, 2000).count, 1u); // the reply has reached the program
    pty_.CloseMaster();

    // What had arrived before the far side went is still delivered, then the read reports the
    // loss without waiting for its limit.
    Bytes buffer(5);
    auto start = Clock::now();
    ReadResult read = line_.Read(buffer.data(), 5, 250, 3000);
    EXPECT_EQ(read.count, 2u);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2), (Bytes{8, 9}));
    EXPECT_LT(MillisSince(start), 3000);

    start = Clock::now();
    read = line_.Read(buffer.data(), 5, 250, 3000);
    EXPECT_EQ(read.count, 0u);
    EXPECT_TRUE(read.failed);
    EXPECT_LT(MillisSince(start), 3000);

    const Bytes request{0x01, 0x05, 0x00, 0x63, 0xFF, 0x00, 0xFD, 0xE4};
    start = Clock::now();
    EXPECT_LT(line_.Write(request.data(), request.size(), 500), request.size());
    EXPECT_LT(MillisSince(start), 2000);
    line_.Purge();
    line_.Close();
    EXPECT_FALSE(line_.IsOpen());

    PtyPair next;
    ASSERT_TRUE(next.Ok());
    const OpenResult reopened = line_.Open(next.SlavePath());
    ASSERT_TRUE(reopened.Ok()) << reopened.reason;
    std::string reason;
    ASSERT_TRUE(line_.Configure({19200, 'E', 8, 2}, reason)) << reason;
    EXPECT_EQ(line_.Write(request.data(), request.size(), 500), request.size());
    EXPECT_EQ(next.Receive(request.size()), request);
}

// A relative path that exists is opened from the working folder, with a folder in it or without,
// where a bare name would otherwise be looked for under /dev.
TEST_F(QtSerialLineTest, RelativePathThatExistsIsOpened) {
    line_.Close(); // the device is held by one line at a time
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::symlink(pty_.SlavePath().c_str(), (dir.path() + "/ttyPondixLink").toLocal8Bit()),
              0);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const std::string& device :
         {std::string("ttyPondixLink"), std::string("./ttyPondixLink"),
          "../" + QFileInfo(dir.path()).fileName().toStdString() + "/ttyPondixLink"}) {
        QtSerialLine line;
        const OpenResult result = line.Open(device);
        EXPECT_TRUE(result.Ok()) << device << ": " << result.reason;
        EXPECT_TRUE(line.IsOpen()) << device;
    }
    QDir::setCurrent(before);
}

TEST_F(QtSerialLineTest, SecondOpenOfAHeldDeviceIsBusy) {
    QtSerialLine other;
    const OpenResult result = other.Open(pty_.SlavePath());
    EXPECT_EQ(result.error, OpenError::Busy);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(other.IsOpen());
}

TEST(QtSerialLineOpen, MissingDeviceIsNotFound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtSerialLine line;
    // The message names the path tried: a bare name is looked for under /dev, a path with a folder
    // from the working folder.
    const std::string missing = (dir.path() + "/no-such-port").toStdString();
    const struct {
        std::string device;
        std::string reason;
    } cases[] = {
        {missing, missing + ": No such file or directory"},
        {"ttyPondixMissing7", "/dev/ttyPondixMissing7: No such file or directory"},
        {"no-such-folder/port",
         QDir::current().absoluteFilePath("no-such-folder/port").toStdString() +
             ": No such file or directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const OpenResult result = line.Open(c.device);
        EXPECT_EQ(result.error, OpenError::NotFound) << c.device;
        EXPECT_EQ(result.reason, c.reason) << c.device;
        EXPECT_FALSE(line.IsOpen());
    }
    // Everything after a failed open fails quietly.
    std::uint8_t byte = 0;
    EXPECT_EQ(line.Write(&byte, 1, 100), 0u);
    EXPECT_TRUE(line.Read(&byte, 1, 10, 10).failed);
    std::string reason;
    EXPECT_FALSE(line.Configure({}, reason));
}

TEST(QtSerialLineOpen, UnreadableDeviceIsPermissionDenied) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which ignores file permissions";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/locked-port").toStdString();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);

    QtSerialLine line;
    const OpenResult result = line.Open(path);
    EXPECT_EQ(result.error, OpenError::PermissionDenied);
    EXPECT_EQ(result.reason.rfind("Permission denied", 0), 0u) << result.reason;
    EXPECT_FALSE(line.IsOpen());
}

TEST(QtSerialLineOpen, NotATerminalIsAnotherFailure) {
    // A plain file opens as a file but cannot be made a serial line.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/plain-file").toStdString();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QtSerialLine line;
    const OpenResult result = line.Open(path);
    EXPECT_EQ(result.error, OpenError::Other);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(line.IsOpen());
}

} // namespace
} // namespace pondix
