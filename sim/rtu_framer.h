#pragma once
// Cuts the byte stream of a serial line into request frames, as a slave on a real line must: by
// the length each function's request has, and by the silence that ends every frame. A pause of
// the frame silence (3.5 character times) after the last byte on the wire ends whatever is held:
// a frame still found in it is taken, the rest is dropped as noise, and the bytes after the pause
// start afresh.
#include "sim/slave.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pondix::sim {

// The frame silence of a line at the baud rate: 3.5 character times of 11 bits, but 1750 us
// above 19200 baud, where the character times would be too short to time; 9600 baud's for a rate
// of 0 or less.
std::int64_t FrameSilenceMicros(int baudRate);

class RtuFramer {
public:
    // Times in microseconds of any one monotonic clock. A character lasts charMicros on the wire
    // (0: bytes take no time), and silenceMicros of quiet after the last one ends a frame.
    explicit RtuFramer(std::int64_t silenceMicros = FrameSilenceMicros(9600),
                       std::int64_t charMicros = 0);

    // Adds bytes that came off the line at nowMicros; returns the frames that are complete and
    // carry a correct CRC. Bytes held from before a frame silence are settled first.
    std::vector<Bytes> Feed(const std::uint8_t* data, std::size_t count,
                            std::int64_t nowMicros = 0);
    // The line has been silent long enough to end a frame: whatever frame can still be found in
    // the bytes held is returned, and the rest is dropped as noise.
    std::vector<Bytes> Silence();
    // The line's timing from now on (a new baud rate).
    void SetTiming(std::int64_t silenceMicros, std::int64_t charMicros) {
        silenceMicros_ = silenceMicros;
        charMicros_ = charMicros;
    }
    bool Holding() const { return !buffer_.empty(); }
    // When the last byte fed so far has gone over the wire.
    std::int64_t LineFreeAt() const { return lineFreeAt_; }
    // When the bytes held are ended by the frame silence.
    std::int64_t SilenceEndsAt() const { return lineFreeAt_ + silenceMicros_; }
    std::uint64_t BytesDropped() const { return dropped_; }

private:
    // Takes the complete frames from the front of the buffer; stops when more bytes are needed.
    void Extract(std::vector<Bytes>& frames);
    void Drop(std::size_t count);

    std::int64_t silenceMicros_;
    std::int64_t charMicros_;
    std::int64_t lineFreeAt_ = 0;
    Bytes buffer_;
    std::uint64_t dropped_ = 0;
};

} // namespace pondix::sim
