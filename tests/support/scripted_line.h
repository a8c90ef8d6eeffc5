#pragma once
// A byte-exact serial line for tests: every write is checked against the script's expected
// request, and the scripted reply is played back to the reads that follow.
#include "platform/serial_line.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pondix::test {

using Bytes = std::vector<std::uint8_t>;

// "01 03 00 00 00 01" -> bytes; with crc set, the Modbus CRC is appended.
Bytes HexBytes(const std::string& hex, bool crc = false);
std::string HexText(const Bytes& bytes);

struct ReadCall {
    std::size_t requested;
    int interByteMs;
    int totalTimeoutMs;
};

class ScriptedLine : public SerialLine {
public:
    ~ScriptedLine() override;

    // The next write must be exactly request; reply is then offered to the reads.
    void Expect(const Bytes& request, const Bytes& reply);
    // The next write must be exactly request and writes only written bytes of it.
    void ExpectShortWrite(const Bytes& request, std::size_t written);
    // The next write must be exactly request; the following read calls report an error after
    // delivering the given bytes.
    void ExpectFailingRead(const Bytes& request, const Bytes& partialReply = {});

    void FailOpen(OpenError error, const std::string& reason) { openResult_ = {error, reason}; }
    void FailConfigure(const std::string& reason) { configureFailure_ = reason; }
    // The adapter goes away: the line reports itself closed, and the device cannot be opened
    // until the adapter is back.
    void Disconnect() {
        open_ = false;
        gone_ = true;
        events_.push_back("disconnect");
    }
    // The adapter is back under its name.
    void Reconnect() { gone_ = false; }
    // Adds an entry of the test's own (a wait on the clock, say) to the event log.
    void Note(const std::string& event) { events_.push_back(event); }

    OpenResult Open(const std::string& device) override;
    bool Configure(const LineSettings& settings, std::string& reason) override;
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    void Purge() override;
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override;
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override;

    const std::vector<Bytes>& Written() const { return written_; }
    const std::vector<ReadCall>& Reads() const { return reads_; }
    const std::vector<int>& WriteTimeouts() const { return writeTimeouts_; }
    const std::vector<std::string>& Events() const { return events_; } // open/purge/write/read
    const std::string& OpenedDevice() const { return device_; }
    const LineSettings& Settings() const { return settings_; }
    bool ScriptDone() const { return script_.empty(); }

private:
    struct Step {
        Bytes request;
        Bytes reply;
        std::size_t writeCount = SIZE_MAX;
        bool readFails = false;
    };
    std::deque<Step> script_;
    Bytes pending_;
    bool pendingReadFails_ = false;
    bool open_ = false;
    bool gone_ = false;
    OpenResult openResult_;
    std::string configureFailure_;
    std::string device_;
    LineSettings settings_;
    std::vector<Bytes> written_;
    std::vector<ReadCall> reads_;
    std::vector<int> writeTimeouts_;
    std::vector<std::string> events_;
};

} // namespace pondix::test
