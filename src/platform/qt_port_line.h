#pragma once
// The program's line: whatever the port name stands for. A network port name (tcp://HOST:PORT,
// mbtcp://HOST[:PORT]) opens a TCP line to a serial device server or a Modbus TCP gateway, any
// other name the serial device itself. (The master frames for a gateway by the same name.) This is
// the one place where a port name chooses its kind of line; the master, the dialogs and the
// command line see one SerialLine.
//
// The line for a name is made by Open on the thread that calls it (the line's own thread where
// the line has one), and used on that thread. A name may also stand for a line the program serves
// itself (the demonstration's simulated line), which its owner keeps.
#include "platform/serial_line.h"
#include "platform/tcp_line.h"

#include <memory>
#include <string>

namespace pondix {

class QtPortLine : public SerialLine {
public:
    explicit QtPortLine(int connectTimeoutMs = TcpLine::kDefaultConnectTimeoutMs);
    ~QtPortLine() override;
    QtPortLine(const QtPortLine&) = delete;
    QtPortLine& operator=(const QtPortLine&) = delete;

    OpenResult Open(const std::string& device) override;
    bool Configure(const LineSettings& settings, std::string& reason) override;
    bool IsOpen() const override;
    void Close() override;
    void Purge() override;
    void ExpectFrame(std::size_t bytes) override;
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override;
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override;

    // Closes and destroys the line of the last name opened; called on the thread that opened it
    // before that thread ends.
    void Drop();

    // Opening name opens line from now on. Set before the first Open; line outlives this object's
    // use of it and is used on the thread that opens it.
    void ServeName(std::string name, SerialLine& line);

private:
    int connectTimeoutMs_;
    std::string servedName_;
    SerialLine* served_ = nullptr;
    std::unique_ptr<SerialLine> owned_; // the line of the last name opened, unless served
    SerialLine* line_ = nullptr;        // the line of the last name opened
};

} // namespace pondix
