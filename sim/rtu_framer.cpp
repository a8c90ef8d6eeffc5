#include "sim/rtu_framer.h"

#include "comm/modbus_crc.h"

#include <algorithm>

namespace pondix::sim {

namespace {
constexpr std::size_t kShortestFrame = 4; // address, function, CRC
constexpr std::size_t kLongestFrame = 256;
constexpr int kFastestTimedBaud = 19200;
constexpr std::int64_t kFastLineSilenceMicros = 1750;
constexpr int kBitsPerCharacter = 11;
constexpr int kSilenceHalfCharacters = 7; // 3.5 characters
} // namespace

std::int64_t FrameSilenceMicros(int baudRate) {
    if (baudRate <= 0)
        baudRate = 9600;
    if (baudRate > kFastestTimedBaud)
        return kFastLineSilenceMicros;
    return std::int64_t{kSilenceHalfCharacters} * kBitsPerCharacter * 1'000'000 / (2 * baudRate);
}

RtuFramer::RtuFramer(std::int64_t silenceMicros, std::int64_t charMicros)
    : silenceMicros_(silenceMicros), charMicros_(charMicros) {}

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

std::vector<Bytes> RtuFramer::Feed(const std::uint8_t* data, std::size_t count,
                                   std::int64_t nowMicros) {
    std::vector<Bytes> frames;
    if (Holding() && nowMicros >= SilenceEndsAt())
        frames = Silence();
    // The bytes came in at once; on the wire they follow whatever is still going over it.
    lineFreeAt_ = std::max(lineFreeAt_, nowMicros) + static_cast<std::int64_t>(count) * charMicros_;
    buffer_.insert(buffer_.end(), data, data + count);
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
