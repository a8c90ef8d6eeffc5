#pragma once
// The dialogs' master on the in-process simulated line (tests/support/sim_line_fixture.h).
#include "sim_line_fixture.h"

#include <QApplication>
#include <QWidget>

namespace pondix::test {

class SimCommFixture : public SimLineFixture {};

} // namespace pondix::test
