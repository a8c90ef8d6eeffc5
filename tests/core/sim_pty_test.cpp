// The pseudo-terminal host, driven from the other side with plain POSIX terminal calls, and the
// framing of the byte stream it serves.
#include "comm/modbus_crc.h"
#include "scripted_line.h"
#include "sim/bus_line.h"
#include "sim/families.h"
#include "sim/pty_host.h"
#include "sim/rtu_framer.h"
#include "sim/wire_pace.h"
#include "sim_wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace pondix::sim {
namespace {

using test::HexBytes;
using test::HexText;

// A master's end of the line: the slave device opened raw, as a serial port is.
class Port {
public:
    explicit Port(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return;
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(fd_, TCSANOW, &tio);
        ::tcflush(fd_, TCIOFLUSH);
    }
    ~Port() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Sets the line's speed, as a program does through its terminal settings.
    void SetSpeed(speed_t speed) {
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfsetspeed(&tio, speed);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }

    // True when every byte was written.
    bool Send(const test::Bytes& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until count bytes have come or two seconds have passed; what came, as hex.
    std::string Receive(std::size_t count) {
        test::Bytes got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if ((p.revents & POLLIN) == 0) {
                hungUp_ = true;
                break;
            }
            std::uint8_t buffer[64];
            const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) {
                hungUp_ = true;
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return HexText(got);
    }
    bool HungUp() const { return hungUp_; }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

class SimPty : public ::testing::Test {
protected:
    void SetUp() override { bus.Add(1, wire::PlainInstrument()); }
    const std::string readRequest = HexText(HexBytes("01 03 00 00 00 01", true));
    const std::string readReply = HexText(HexBytes("01 03 02 07 D1", true));
    Bus bus;
};

// The bytes waiting on the descriptor once the first has come (0 after two seconds without).
int BytesOnceAny(int fd) {
    int available = 0;
    for (int wait = 0; wait < 10000 && available == 0; ++wait) {
        ::ioctl(fd, FIONREAD, &available);
        if (available == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return available;
}

TEST_F(SimPty, AnswersARequestAndServesTheLineAgainAfterReopening) {
    PtyHost host(bus);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    ASSERT_FALSE(host.DevicePath().empty());
    for (int round = 0; round < 3; ++round) {
        Port port(host.DevicePath());
        ASSERT_TRUE(port.IsOpen()) << host.DevicePath();
        ASSERT_TRUE(port.Send(HexBytes("01 03 00 00 00 01", true)));
        EXPECT_EQ(port.Receive(7), readReply) << "round " << round;
        ASSERT_TRUE(port.Send(HexBytes("01 04 00 00 00 01", true)));
        EXPECT_EQ(port.Receive(5), HexText(HexBytes("01 84 01", true))) << "round " << round;
    }
    EXPECT_EQ(host.RepliesSent(), 6U);
}

TEST_F(SimPty, GarbageBeforeAFrameDoesNotStopItBeingAnswered) {
    PtyHost host(bus);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    Port port(host.DevicePath());
    ASSERT_TRUE(port.IsOpen());

    auto noisy = HexBytes("FF 13 01 03");
    const auto request = HexBytes("01 03 00 00 00 01", true);
    noisy.insert(noisy.end(), request.begin(), request.end());
    ASSERT_TRUE(port.Send(noisy));
    EXPECT_EQ(port.Receive(7), readReply);

    // Noise alone, then a frame of its own.
    ASSERT_TRUE(port.Send(HexBytes("01 10 00 00")));
    ASSERT_TRUE(port.Send(request));
    EXPECT_EQ(port.Receive(7), readReply);
    ASSERT_TRUE(port.Send(request));
    EXPECT_EQ(port.Receive(7), readReply);
}

TEST_F(SimPty, VanishedDeviceHangsUpAndComesBackBehindItsLink) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pondix-sim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string link = (dir / "ttySIM0").string();
    PtyHost host(bus, {.linkPath = link});
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    EXPECT_EQ(host.DevicePath(), link);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), host.SlavePath());

    Port before(link);
    ASSERT_TRUE(before.IsOpen());
    host.Vanish();
    EXPECT_FALSE(host.Running());
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(before.Send(HexBytes("01 03 00 00 00 01", true)));
    EXPECT_EQ(before.Receive(7), "");
    EXPECT_TRUE(before.HungUp());
    EXPECT_FALSE(Port(link).IsOpen());

    ASSERT_TRUE(host.Reappear(error)) << error;
    Port after(link);
    ASSERT_TRUE(after.IsOpen());
    ASSERT_TRUE(after.Send(HexBytes("01 03 00 00 00 01", true)));
    EXPECT_EQ(after.Receive(7), readReply);
    host.Stop();
    std::filesystem::remove_all(dir);
}

// The scenario may change from the test's thread while the host serves from its own.
TEST(SimPtyScenario, ChangesWhileServingGiveWholeReplies) {
    Bus bus;
    auto orv = bus.Add(1, MakeWeighingInstrument("orv3", 1));
    PtyHost host(bus);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    Port port(host.DevicePath());
    ASSERT_TRUE(port.IsOpen());

    std::atomic<bool> stop{false};
    std::thread scenario([&] {
        for (int i = 0; !stop.load(); ++i) {
            orv->SetWeight(i % 1000);
            orv->SetStatus(static_cast<std::uint16_t>(i % 2 == 0 ? 0 : 5));
            orv->SetNetMode(i % 3 == 0);
            bus.SetSilent(2, i % 2 == 0);
        }
    });
    const auto request = HexBytes("01 03 00 00 00 11", true);
    int whole = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(port.Send(request));
        const auto reply = HexBytes(port.Receive(5 + 2 * 17));
        if (reply.size() == 39U && ModbusCrcMatches(reply.data(), reply.size()) &&
            reply[3] == 0x07 && reply[4] == 0xD1)
            ++whole;
    }
    stop = true;
    scenario.join();
    EXPECT_EQ(whole, 40);
}

// With wire timing a reply comes out byte by byte at the pace of the line, as a real
// instrument's does, never sooner than its request and its own bytes take on the wire.
// The same whether the serving thread sleeps between bytes or never sleeps (busyWait).
TEST(SimPtyWire, ReplyTricklesInAtTheBaudRate) {
    constexpr int kBaud = 9600;
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "never sleeps" : "sleeps");
        Bus bus;
        bus.Add(1, MakeWeighingInstrument("orv3", 1));
        PtyHost::Options options;
        options.wireBaud = kBaud;
        options.busyWait = busy;
        PtyHost host(bus, options);
        std::string error;
        ASSERT_TRUE(host.Start(error)) << error;
        Port port(host.DevicePath());
        ASSERT_TRUE(port.IsOpen());

        const auto request = HexBytes("01 03 00 00 00 11", true);
        constexpr std::size_t kReply = 5 + 2 * 17;
        // From the first byte to the last, 38 characters: 43.5 ms on the wire; half of it is
        // asked for. A reader held up by a busy machine may see less of the spread: three tries.
        const auto halfTheReply = std::chrono::microseconds(WireTimeMicros(kReply - 1, kBaud) / 2);
        std::chrono::steady_clock::duration widest{};
        for (int attempt = 0; attempt < 3 && widest < halfTheReply; ++attempt) {
            // Taken before the write: the simulator cannot see the request any sooner.
            const auto sent = std::chrono::steady_clock::now();
            ASSERT_TRUE(port.Send(request));
            (void)BytesOnceAny(port.Fd());
            const auto first = std::chrono::steady_clock::now();
            const auto reply = HexBytes(port.Receive(kReply));
            const auto last = std::chrono::steady_clock::now();
            ASSERT_EQ(reply.size(), kReply);
            EXPECT_TRUE(ModbusCrcMatches(reply.data(), reply.size()));
            widest = std::max(widest, last - first);
            // Never sooner than the bytes take: the request and the first reply byte, then all.
            EXPECT_GE(first - sent, std::chrono::microseconds(WireTimeMicros(9, kBaud) - 1000));
            EXPECT_GE(last - sent,
                      std::chrono::microseconds(WireTimeMicros(request.size() + kReply, kBaud)));
        }
        EXPECT_GE(widest, halfTheReply) << "the first byte came with the last";
    }
}

// An instrument at 19200 baud hears only noise while the program's line is set to another speed:
// it answers nothing then, and answers as soon as the line is set to its speed.
TEST(SimPtyWire, AnswersOnlyWhileTheLineIsSetToItsBaudRate) {
    Bus bus;
    bus.Add(1, wire::PlainInstrument());
    PtyHost::Options options;
    options.wireBaud = 19200;
    options.hearOnlyAtWireBaud = true;
    PtyHost host(bus, options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    Port port(host.DevicePath()); // set to 9600 baud
    ASSERT_TRUE(port.IsOpen());
    // The frames the host has taken off the line; waits until it has taken count of them.
    const auto heard = [&](std::uint64_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (host.FramesReceived() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return host.FramesReceived() >= count;
    };

    // Two registers: a reply to this one would come before the one awaited below and differ.
    ASSERT_TRUE(port.Send(HexBytes("01 03 00 00 00 02", true)));
    ASSERT_TRUE(heard(1));
    port.SetSpeed(B19200);
    ASSERT_TRUE(port.Send(HexBytes("01 03 00 00 00 01", true)));
    EXPECT_EQ(port.Receive(7), HexText(HexBytes("01 03 02 07 D1", true)));
    port.SetSpeed(B4800);
    ASSERT_TRUE(port.Send(HexBytes("01 03 00 00 00 01", true)));
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(port.Receive(1), "");
    EXPECT_EQ(host.RepliesSent(), 1U);
}

// A line that follows its terminal: made at its own rate, it then takes the time of the rate the
// master sets (here 9600, twelve times slower than its own), and each reply comes whole.
TEST(SimPtyWire, WholeReplyAtTheRateTheMasterSetsOnTheTerminal) {
    Bus bus;
    bus.Add(1, MakeWeighingInstrument("orv3", 1));
    PtyHost::Options options;
    options.wireBaud = 115200;
    options.followTerminalBaud = true;
    options.wholeReplies = true;
    PtyHost host(bus, options);
    std::string error;
    ASSERT_TRUE(host.Start(error)) << error;
    {
        const int untouched = ::open(host.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(untouched, 0);
        EXPECT_EQ(TerminalBaudRate(untouched), 115200) << "the line's own rate until one is set";
        ::close(untouched);
    }
    Port port(host.DevicePath()); // sets 9600
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(TerminalBaudRate(port.Fd()), 9600);

    const auto request = HexBytes("01 03 00 00 00 11", true);
    constexpr std::size_t kReply = 5 + 2 * 17;
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(port.Send(request));
    const int available = BytesOnceAny(port.Fd());
    const auto first = std::chrono::steady_clock::now();
    EXPECT_EQ(available, static_cast<int>(kReply)) << "the reply came in pieces";
    const auto reply = HexBytes(port.Receive(kReply));
    ASSERT_EQ(reply.size(), kReply);
    EXPECT_TRUE(ModbusCrcMatches(reply.data(), reply.size()));
    // Never sooner than the request and the reply take at 9600.
    EXPECT_GE(first - sent,
              std::chrono::microseconds(WireTimeMicros(request.size() + kReply, 9600)));
}

TEST(SimFramer, CutsTheStreamIntoFrames) {
    const auto frame = HexBytes("01 03 00 00 00 01", true);
    const auto write = HexBytes("02 10 00 05 00 02 04 00 01 00 02", true);
    const auto other = HexBytes("03 2B 0E 01 00", true); // a function without a fixed layout
    struct Case {
        const char* what;
        std::vector<test::Bytes> pieces; // fed one after the other
        bool silenceAtEnd;
        std::vector<test::Bytes> frames;
    };
    auto join = [](std::initializer_list<test::Bytes> parts) {
        test::Bytes all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Case cases[] = {
        {"one frame in two pieces",
         {test::Bytes(frame.begin(), frame.begin() + 3),
          test::Bytes(frame.begin() + 3, frame.end())},
         false,
         {frame}},
        {"two frames in one piece", {join({frame, write})}, false, {frame, write}},
        {"an unknown function", {other}, false, {other}},
        {"a frame with a wrong CRC, then a good one",
         {join({HexBytes("01 03 00 00 00 01 00 00"), frame})},
         true,
         {frame}},
        {"noise before a frame", {join({HexBytes("FF 13 01"), frame})}, true, {frame}},
        {"a frame cut short", {HexBytes("01 03 00 00")}, true, {}},
    };
    for (const auto& c : cases) {
        RtuFramer framer;
        std::vector<test::Bytes> frames;
        for (const auto& piece : c.pieces) {
            for (auto& f : framer.Feed(piece.data(), piece.size()))
                frames.push_back(f);
        }
        if (c.silenceAtEnd) {
            for (auto& f : framer.Silence())
                frames.push_back(f);
        }
        ASSERT_EQ(frames.size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(HexText(frames[i]), HexText(c.frames[i])) << c.what;
        EXPECT_FALSE(framer.Holding()) << c.what;
    }
}

// A frame ends with 3.5 character times of quiet after its last byte on the wire, at 9600 baud
// 4010 us (characters of 11 bits, 1145 us each); above 19200 baud a fixed 1750 us.
TEST(SimFramer, FrameSilenceIsThreeAndAHalfCharacters) {
    EXPECT_EQ(FrameSilenceMicros(9600), 4010);
    EXPECT_EQ(FrameSilenceMicros(19200), 2005);
    EXPECT_EQ(FrameSilenceMicros(1200), 32083);
    EXPECT_EQ(FrameSilenceMicros(38400), 1750);
    EXPECT_EQ(FrameSilenceMicros(115200), 1750);

    constexpr std::int64_t kChar = 1145;
    constexpr std::int64_t kSilence = 4010;
    const auto other = HexBytes("03 2B 0E 01 00", true); // cut by its CRC only
    const auto read = HexBytes("01 03 00 00 00 01", true);
    const test::Bytes head(other.begin(), other.begin() + 3);
    const test::Bytes tail(other.begin() + 3, other.end());
    const std::int64_t headOnWire = 3 * kChar; // the head's last byte is over the wire
    struct Case {
        const char* what;
        test::Bytes first;
        test::Bytes second;
        std::int64_t secondAt; // us; the first piece comes at 0
        std::vector<test::Bytes> frames;
    };
    const Case cases[] = {
        {"a pause shorter than the silence keeps a frame together",
         head,
         tail,
         headOnWire + kSilence - 1,
         {other}},
        {"a pause of the silence ends the piece before it", head, tail, headOnWire + kSilence, {}},
        // A write of 123 registers: the slave would wait for 255 bytes but for the silence.
        {"noise that announces a long frame is over after the silence",
         HexBytes("01 10 00 00 00 7B F6"),
         read,
         7 * kChar + kSilence,
         {read}},
    };
    for (const auto& c : cases) {
        RtuFramer framer(kSilence, kChar);
        std::vector<test::Bytes> frames = framer.Feed(c.first.data(), c.first.size(), 0);
        EXPECT_TRUE(frames.empty()) << c.what;
        frames = framer.Feed(c.second.data(), c.second.size(), c.secondAt);
        ASSERT_EQ(frames.size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(HexText(frames[i]), HexText(c.frames[i])) << c.what;
        // The held bytes end at the silence after the last byte on the wire.
        EXPECT_EQ(framer.SilenceEndsAt(),
                  c.secondAt + static_cast<std::int64_t>(c.second.size()) * kChar + kSilence)
            << c.what;
    }
}

} // namespace
} // namespace pondix::sim
