#pragma once
// Cuts the byte stream of a serial line into request frames, as a slave on a real line must: by
// the length each function's request has, and, where that fails (noise, an unknown function, a
// frame cut short), by the silence that ends every frame.
#include "sim/slave.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pondix::sim {

class RtuFramer {
public:
    // Adds bytes off the line; returns the frames that are complete and carry a correct CRC.
    std::vector<Bytes> Feed(const std::uint8_t* data, std::size_t count);
    // The line has been silent long enough to end a frame: whatever frame can still be found in
    // the bytes held is returned, and the rest is dropped as noise.
    std::vector<Bytes> Silence();
    bool Holding() const { return !buffer_.empty(); }
    std::uint64_t BytesDropped() const { return dropped_; }

private:
    // Takes the complete frames from the front of the buffer; stops when more bytes are needed.
    void Extract(std::vector<Bytes>& frames);
    void Drop(std::size_t count);

    Bytes buffer_;
    std::uint64_t dropped_ = 0;
};

} // namespace pondix::sim
