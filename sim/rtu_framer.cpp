#include "sim/rtu_framer.h"

#include "comm/modbus_crc.h"

namespace pondix::sim {

namespace {
constexpr std::size_t kShortestFrame = 4; // address, function, CRC
constexpr std::size_t kLongestFrame = 256;
} // namespace

void RtuFramer::Drop(std::size_t count) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    dropped_ += count;
}

void RtuFramer::Extract(std::vector<Bytes>& frames) {
    while (!buffer_.empty()) {
        const int expected = ExpectedRequestLength(buffer_.data(), buffer_.size());
        if (expected == 0)
            return;
        if (expected > 0) {
            const auto length = static_cast<std::size_t>(expected);
            if (buffer_.size() < length)
                return;
            if (ModbusCrcMatches(buffer_.data(), length)) {
                frames.emplace_back(buffer_.begin(), buffer_.begin() + expected);
                buffer_.erase(buffer_.begin(), buffer_.begin() + expected);
            } else {
                Drop(1); // not a frame start: look one byte further
            }
            continue;
        }
        // A function without a fixed layout: the shortest stretch with a correct CRC is taken
        // as its frame (so that it can be answered with exception 01).
        std::size_t length = 0;
        for (std::size_t n = kShortestFrame; n <= buffer_.size(); ++n) {
            if (ModbusCrcMatches(buffer_.data(), n)) {
                length = n;
                break;
            }
        }
        if (length == 0) {
            if (buffer_.size() >= kLongestFrame)
                Drop(1);
            else
                return;
            continue;
        }
        frames.emplace_back(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    }
}

std::vector<Bytes> RtuFramer::Feed(const std::uint8_t* data, std::size_t count) {
    buffer_.insert(buffer_.end(), data, data + count);
    std::vector<Bytes> frames;
    Extract(frames);
    return frames;
}

std::vector<Bytes> RtuFramer::Silence() {
    // Nothing more belongs to the bytes held: a frame may still hide behind noise at the front.
    std::vector<Bytes> frames;
    while (!buffer_.empty()) {
        Extract(frames);
        if (!buffer_.empty())
            Drop(1);
    }
    return frames;
}

} // namespace pondix::sim
