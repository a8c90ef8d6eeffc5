#pragma once
#include "platform/port_lister.h"

namespace pondix::test {

// A port list the test decides.
class FixedPortLister : public PortLister {
public:
    explicit FixedPortLister(std::vector<PortInfo> ports = {}) : ports_(std::move(ports)) {}
    std::vector<PortInfo> ListPorts() override { return ports_; }
    void SetPorts(std::vector<PortInfo> ports) { ports_ = std::move(ports); }

private:
    std::vector<PortInfo> ports_;
};

} // namespace pondix::test
