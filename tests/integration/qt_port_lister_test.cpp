/*
 * Checks on the running machine that each port QtPortLister reports is named by a path under /dev
 * that exists, and skips when none are found.
 */
#include "platform/qt_port_lister.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

namespace pondix {
namespace {

TEST(QtPortLister, NamesArePathsOfPresentDevices) {
    QtPortLister lister;
    const std::vector<PortInfo> ports = lister.ListPorts();
    if (ports.empty())
        GTEST_SKIP() << "this computer has no serial port to list";
    for (const PortInfo& port : ports) {
        // rfind from position 0 can only match at the start, so it returns 0 just when the name
        // begins with "/dev/".
        EXPECT_EQ(port.name.rfind("/dev/", 0), 0u) << port.name;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(port.name))) << port.name;
    }
}

} // namespace
} // namespace pondix
