#pragma once
// The serial line over QSerialPort. Any device path opens, pseudo-terminals included; a
// pseudo-terminal cannot keep a parity or every baud rate, so those refusals are tolerated there.
// A device that vanishes while open (an unplugged USB adapter, the far side of a pseudo-terminal
// closed) gives short reads and failed writes within the call's limits, never a hang, and the line
// closes itself: IsOpen() says so, and the device can be opened again once it is back.
//
// On Unix the bytes go through the port's descriptor directly. A read sleeps while the bytes it
// waits for are still on the wire (their time at the configured baud rate) instead of waking for
// every byte, so that waiting for a reply costs next to no processor time; the terminal's minimum
// read (VMIN) then wakes it as soon as the last byte of the expected reply is in.
#include "platform/serial_line.h"
#include "platform/wake_lateness.h"

#include <QSerialPort>
#include <QString>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace pondix {

class QtSerialLine : public SerialLine {
public:
    QtSerialLine();
    ~QtSerialLine() override;
    QtSerialLine(const QtSerialLine&) = delete;
    QtSerialLine& operator=(const QtSerialLine&) = delete;

    // The thread the port works on from now on (the line's own thread); it must not be open.
    void MoveToThread(QThread* thread);

    OpenResult Open(const std::string& device) override;
    bool Configure(const LineSettings& settings, std::string& reason) override;
    bool IsOpen() const override;
    void Close() override;
    void Purge() override;
    void ExpectFrame(std::size_t bytes) override;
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
    // The device has gone: the port is closed, so that it can be opened again.
    void Lost();
#ifdef Q_OS_UNIX
    std::size_t WriteDescriptor(const std::uint8_t* data, std::size_t count, int totalTimeoutMs);
    ReadResult ReadDescriptor(std::uint8_t* buffer, std::size_t count, int interByteMs,
                              int totalTimeoutMs);
    // Moves what the descriptor holds into pending_; false when the device has gone.
    bool Drain();
    // Sleeps until the expected reply of frame bytes can be whole (dueMicros), and again while
    // more than a byte of it is still on the wire, at most until untilMicros.
    void SleepThroughParts(int fd, std::size_t frame, std::int64_t dueMicros,
                           std::int64_t untilMicros);
    // The descriptor reports input once this many bytes are in (0 and 1 alike: any byte).
    void SetMinimumRead(int fd, std::size_t bytes);
#endif

    QSerialPort port_;
    // The path the device was opened at (QSerialPort gives back a name without "/dev/").
    QString location_;
    // The time a character takes on the wire at the configured baud rate; 0 before the line is
    // configured.
    std::int64_t charMicros_ = 0;
    // Bytes taken off the descriptor that no read has asked for yet, and when the last came.
    QByteArray pending_;
    // Bytes of the expected reply the reader has not taken yet.
    std::size_t frameLeft_ = 0;
    std::int64_t lastArrivalMicros_ = 0;
    // When the last write ended and how many bytes it wrote.
    std::int64_t writtenAtMicros_ = 0;
    std::size_t writtenBytes_ = 0;
    // When the expected reply can be whole at the earliest; 0 once its first wait has begun.
    std::int64_t frameDueMicros_ = 0;
    // How the line hands replies over: whole (a simulated line that answers at once or when the
    // reply is due, an adapter that gathers them) or in parts (byte by byte); learnt from the
    // first reply after the line is set up.
    enum class Delivery { Unknown, Whole, Parts };
    Delivery delivery_ = Delivery::Unknown;
    // How late the sleeps through a reply wake. Such a sleep ends earlier by that and 100 us more
    // (at most 1 ms), and the terminal then wakes the reader when the last byte is in.
    WakeLateness replyLateness_{0, 100, 100, 1000};
#ifdef Q_OS_UNIX
    // The minimum read set on the descriptor, -1 when it is not known (opened or configured
    // since), and the terminal settings it was set with.
    int minimumRead_ = -1;
    termios terminal_{};
#endif
};

} // namespace pondix
