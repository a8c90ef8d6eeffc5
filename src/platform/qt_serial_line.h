#pragma once
// The serial line over QSerialPort. Any device path opens, pseudo-terminals included; a
// pseudo-terminal cannot keep a parity or every baud rate, so those refusals are tolerated there.
// A device that vanishes while open (an unplugged USB adapter, the far side of a pseudo-terminal
// closed) gives short reads and failed writes within the call's limits, never a hang.
#include "platform/serial_line.h"

#include <QSerialPort>
#include <QString>

namespace pondix {

class QtSerialLine : public SerialLine {
public:
    QtSerialLine();
    ~QtSerialLine() override;
    QtSerialLine(const QtSerialLine&) = delete;
    QtSerialLine& operator=(const QtSerialLine&) = delete;

    OpenResult Open(const std::string& device) override;
    bool Configure(const LineSettings& settings, std::string& reason) override;
    bool IsOpen() const override;
    void Close() override;
    void Purge() override;
    std::size_t Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) override;
    // Before the first byte only the total limit applies; from then on the inter-byte limit too.
    // A limit of 0 or less does not wait: a total of 0 takes only what has already arrived, an
    // inter-byte limit of 0 leaves only the total limit.
    ReadResult Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                    int totalTimeoutMs) override;

private:
    OpenResult OpenFailure(const QString& device);
    // True when the device cannot keep every line setting (a pseudo-terminal).
    bool IsPseudoTerminal() const;
    // True when the device has gone (hang-up or error without input waiting).
    bool LineHungUp() const;

    QSerialPort port_;
};

} // namespace pondix
