#pragma once
#include "platform/port_lister.h"

#include <gtest/gtest.h>

namespace pondix::test {

// A port list the test decides. It counts the walks of the ports, and fails the test on one once
// told that none may happen.
class FixedPortLister : public PortLister {
public:
    explicit FixedPortLister(std::vector<PortInfo> ports = {}) : ports_(std::move(ports)) {}
    std::vector<PortInfo> ListPorts() override {
        ++walks_;
        if (refuse_)
            ADD_FAILURE() << "the serial ports were walked";
        return ports_;
    }
    void SetPorts(std::vector<PortInfo> ports) { ports_ = std::move(ports); }
    int Walks() const { return walks_; }
    void RefuseWalks() { refuse_ = true; }

private:
    std::vector<PortInfo> ports_;
    int walks_ = 0;
    bool refuse_ = false;
};

} // namespace pondix::test
