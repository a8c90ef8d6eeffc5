/*
 * Turns each serial port Qt enumerates into a PortInfo of its openable name and its description,
 * in enumeration order, giving an empty list when none exists.
 */
#include "platform/qt_port_lister.h"

#include <QSerialPortInfo>

namespace pondix {

std::vector<PortInfo> QtPortLister::ListPorts() {
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        const QString name = info.portName();
#else
        const QString name = info.systemLocation();
#endif
        ports.push_back({name.toStdString(), info.description().toStdString()});
    }
    return ports;
}

} // namespace pondix
