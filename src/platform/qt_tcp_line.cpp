#include "platform/qt_tcp_line.h"

#include "platform/network_port.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace pondix {

QtTcpLine::QtTcpLine(int connectTimeoutMs) : connectTimeoutMs_(connectTimeoutMs) {}

QtTcpLine::~QtTcpLine() {
    Close();
}

OpenResult QtTcpLine::Open(const std::string& device) {
    Close();
    const std::optional<NetworkPort> server = ParseNetworkPort(device);
    if (!server)
        return {OpenError::NotFound, {}};

    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(QString::fromStdString(server->host),
                           static_cast<quint16>(server->port));
    if (socket_->waitForConnected(std::max(connectTimeoutMs_, 0))) {
        // A request goes out at once, not held back to be sent with a later one.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return {};
    }

    const QAbstractSocket::SocketError error = socket_->error();
    const std::string systemText = socket_->errorString().toStdString();
    socket_.reset();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {OpenError::Refused, systemText};
    case QAbstractSocket::HostNotFoundError:
        return {OpenError::NotFound, systemText};
    case QAbstractSocket::SocketTimeoutError:
        return {OpenError::NoAnswer, systemText};
    default:
        return {OpenError::Other, systemText};
    }
}

bool QtTcpLine::Configure(const LineSettings&, std::string& reason) {
    if (IsOpen())
        return true;
    reason = QTcpSocket::tr("Device is not open").toStdString();
    return false;
}

bool QtTcpLine::IsOpen() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void QtTcpLine::Close() {
    if (socket_)
        socket_->abort();
    socket_.reset();
}

void QtTcpLine::Lost() {
    Close();
}

void QtTcpLine::Purge() {
    if (!IsOpen())
        return;
    // What has come from the server so far, including what still waits in the system.
    socket_->readAll();
    if (socket_->waitForReadyRead(0))
        socket_->readAll();
}

std::size_t QtTcpLine::Write(const std::uint8_t* data, std::size_t count, int totalTimeoutMs) {
    if (!IsOpen() || count == 0)
        return 0;
    const QDeadlineTimer deadline(std::max(totalTimeoutMs, 0));
    if (socket_->write(reinterpret_cast<const char*>(data), static_cast<qint64>(count)) < 0) {
        Lost();
        return 0;
    }
    while (socket_->bytesToWrite() > 0) {
        const auto remaining = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
        if (!socket_->waitForBytesWritten(remaining) || deadline.hasExpired())
            break;
    }
    const auto unwritten =
        std::clamp<qint64>(socket_->bytesToWrite(), 0, static_cast<qint64>(count));
    // What missed its time must not reach the line later, in the middle of another exchange:
    // the connection goes with it.
    if (unwritten > 0 || socket_->state() != QAbstractSocket::ConnectedState)
        Lost();
    return count - static_cast<std::size_t>(unwritten);
}

ReadResult QtTcpLine::Read(std::uint8_t* buffer, std::size_t count, int interByteMs,
                           int totalTimeoutMs) {
    ReadResult result;
    if (!socket_) {
        result.failed = true;
        return result;
    }
    const QDeadlineTimer total(std::max(totalTimeoutMs, 0));
    const auto take = [&] {
        const qint64 n = socket_->read(reinterpret_cast<char*>(buffer + result.count),
                                       static_cast<qint64>(count - result.count));
        if (n > 0)
            result.count += static_cast<std::size_t>(n);
    };
    take();
    while (result.count < count) {
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            // The server closed the connection; what it sent before is delivered all the same.
            result.failed = true;
            Lost();
            break;
        }
        qint64 wait = total.remainingTime();
        if (result.count > 0 && interByteMs > 0)
            wait = std::min<qint64>(wait, interByteMs);
        if (wait <= 0)
            break;
        if (!socket_->waitForReadyRead(static_cast<int>(wait))) {
            if (socket_->state() != QAbstractSocket::ConnectedState) {
                take();
                result.failed = true;
                Lost();
            }
            // Otherwise the wait was the rest of the total or the inter-byte limit: both end it.
            break;
        }
        take();
    }
    return result;
}

} // namespace pondix
