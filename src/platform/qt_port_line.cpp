/*
 * Forwards every SerialLine call to the line chosen by the last Open: the served line when the
 * name matches the one set by ServeName, otherwise a new owned line, TCP for network names and
 * serial for any other. Calls made before any Open fail or do nothing.
 */
#include "platform/qt_port_line.h"

#include "platform/network_port.h"
#include "platform/qt_serial_line.h"

namespace pondix {

namespace {

std::unique_ptr<SerialLine> LineFor(const std::string& device, int connectTimeoutMs) {
    if (IsNetworkPortName(device))
        return std::make_unique<TcpLine>(connectTimeoutMs);
    return std::make_unique<QtSerialLine>();
}

} // namespace

QtPortLine::QtPortLine(int connectTimeoutMs) : connectTimeoutMs_(connectTimeoutMs) {}

QtPortLine::~QtPortLine() = default;

void QtPortLine::ServeName(std::string name, SerialLine& line) {
    servedName_ = std::move(name);
    served_ = &line;
}

OpenResult QtPortLine::Open(const std::string& device) {
    // Dropping first closes the previous line and frees an owned one before a new one replaces it.
    Drop(); // closes the line of the name before
    if (served_ != nullptr && device == servedName_) {
        line_ = served_;
    } else {
        owned_ = LineFor(device, connectTimeoutMs_);
        line_ = owned_.get();
    }
    return line_->Open(device);
}

bool QtPortLine::Configure(const LineSettings& settings, std::string& reason) {
    if (line_)
        return line_->Configure(settings, reason);
    // No Open yet, so the reason reuses Qt's serial port text for an unopened device.
    reason = QSerialPort::tr("Device is not open").toStdString();
    return false;
}

bool QtPortLine::IsOpen() const {
    return line_ && line_->IsOpen();
}

void QtPortLine::Close() {
    if (line_)
        line_->Close();
}

void QtPortLine::Drop() {
    // A served line is only closed here; it belongs to its owner and may be opened again by name.
    if (line_ != nullptr && line_ == served_)
        served_->Close();
    owned_.reset();
    line_ = nullptr;
}

void QtPortLine::Purge() {
    if (line_)
        line_->Purge();
}

std::size_t QtPortLine::Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) {
    return line_ ? line_->Write(data, count, totalTimeoutMs) : 0;
}

void QtPortLine::ExpectFrame(std::size_t bytes) {
    if (line_ != nullptr)
        line_->ExpectFrame(bytes);
}

ReadResult QtPortLine::Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                            int totalTimeoutMs) {
    if (line_)
        return line_->Read(buffer, count, interByteMs, totalTimeoutMs);
    // Without a line the read reports failure.
    ReadResult result;
    result.failed = true;
    return result;
}

} // namespace pondix
