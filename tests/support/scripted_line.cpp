/*
 * Plays a serial line from a queue of steps for tests. The Expect calls append steps; each Write
 * takes the next step, checks the written bytes against its request and loads its reply as pending
 * bytes, and the following Reads drain those bytes. Every open, purge, write and read is logged to
 * the event list, and the destructor fails the test if steps remain.
 */
#include "scripted_line.h"

#include "comm/modbus_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace pondix::test {

// Parses whitespace-separated hex tokens, one byte each. With crc set, two bytes are added and
// AppendModbusCrc fills them from the bytes before them, so "01 03" becomes four bytes.
Bytes HexBytes(const std::string& hex, bool crc) {
    Bytes bytes;
    std::istringstream in(hex);
    std::string token;
    while (in >> token)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    if (crc) {
        bytes.resize(bytes.size() + 2);
        AppendModbusCrc(bytes.data(), bytes.size() - 2);
    }
    return bytes;
}

std::string HexText(const Bytes& bytes) {
    std::string text;
    for (const auto b : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!text.empty())
            text += ' ';
        text += buf;
    }
    return text;
}

ScriptedLine::~ScriptedLine() {
    EXPECT_TRUE(script_.empty()) << script_.size() << " scripted request(s) never written, next "
                                 << (script_.empty() ? "" : HexText(script_.front().request));
}

void ScriptedLine::Expect(const Bytes& request, const Bytes& reply) {
    script_.push_back({request, reply});
}

void ScriptedLine::ExpectShortWrite(const Bytes& request, std::size_t written) {
    script_.push_back({request, {}, written});
}

void ScriptedLine::ExpectFailingRead(const Bytes& request, const Bytes& partialReply) {
    script_.push_back({request, partialReply, SIZE_MAX, true});
}

OpenResult ScriptedLine::Open(const std::string& device) {
    events_.push_back("open " + device);
    device_ = device;
    if (gone_) {
        open_ = false;
        return {OpenError::NotFound, "No such file or directory"};
    }
    open_ = openResult_.Ok();
    return openResult_;
}

bool ScriptedLine::Configure(const LineSettings& settings, std::string& reason) {
    settings_ = settings;
    reason = configureFailure_;
    return configureFailure_.empty();
}

void ScriptedLine::Purge() {
    events_.push_back("purge");
    pending_.clear();
    pendingReadFails_ = false;
}

std::size_t ScriptedLine::Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) {
    const Bytes request(data, data + count);
    written_.push_back(request);
    writeTimeouts_.push_back(totalTimeoutMs);
    events_.push_back("write " + HexText(request));
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected write " << HexText(request);
        return count;
    }
    Step step = script_.front();
    script_.pop_front();
    EXPECT_EQ(HexText(step.request), HexText(request));
    // Replacing pending drops any bytes a previous reply left unread.
    pending_ = step.reply;
    pendingReadFails_ = step.readFails;
    // writeCount stays SIZE_MAX unless ExpectShortWrite set it, so only short-write steps return
    // less than count.
    return std::min(count, step.writeCount);
}

ReadResult ScriptedLine::Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                              int totalTimeoutMs) {
    reads_.push_back({count, interByteMs, totalTimeoutMs});
    events_.push_back("read " + std::to_string(count));
    const std::size_t n = std::min(count, pending_.size());
    std::copy_n(pending_.begin(), n, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    // Failure is reported only on a read the pending bytes cannot fill. With a two-byte partial
    // reply, a read of 5 gets 2 bytes and an error, while a read of 2 gets both without one.
    return {n, pendingReadFails_ && n < count};
}

} // namespace pondix::test
