#pragma once
// A serial line as the Modbus master needs it: 8 data bits, the chosen parity, 2 stop bits, no
// flow control; purge both directions; write with a total timeout; read exactly N bytes with an
// inter-byte limit and a total limit.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pondix {

enum class OpenError {
    None,
    NotFound,         // no such device
    PermissionDenied, // the device exists but the user may not open it
    Busy,             // another program holds it
    Refused,          // a device server: nothing listens on the port
    NoAnswer,         // a device server: no answer within the connect timeout
    Other
};

struct OpenResult {
    OpenError error = OpenError::None;
    std::string reason; // the operating system's words, empty on success
    bool Ok() const { return error == OpenError::None; }
};

struct LineSettings {
    int baudRate = 9600;
    char parity = 'N'; // 'N', 'E' or 'O'
    int dataBits = 8;
    int stopBits = 2;
};

struct ReadResult {
    std::size_t count = 0; // bytes that arrived, even when the read failed
    bool failed = false;   // the read call itself reported an error (not a mere timeout)
};

class SerialLine {
public:
    virtual ~SerialLine() = default;

    virtual OpenResult Open(const std::string& device) = 0;
    // Applies the line settings; false (and the reason) when the device refuses them.
    virtual bool Configure(const LineSettings& settings, std::string& reason) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Discards whatever waits in either direction.
    virtual void Purge() = 0;
    // Writes all bytes within totalTimeoutMs; returns how many were written.
    virtual std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) = 0;
    // Reads up to count bytes, waiting at most interByteMs between bytes and totalTimeoutMs in all.
    virtual ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                            int totalTimeoutMs) = 0;
    // The reply about to be read is most likely this many bytes long (it is read in parts): a
    // line may wait for the whole of it at once instead of waking for each part. A shorter
    // reply is still read as it comes.
    virtual void ExpectFrame(std::size_t bytes) { (void)bytes; }
};

} // namespace pondix
