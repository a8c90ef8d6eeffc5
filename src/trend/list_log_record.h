#pragma once
// A line of the live log of the main list, made from one poll of the list's block: the list's
// live log in the program and pondix-cli log write the same lines from the same reads.
#include "trend/live_log.h"

#include <chrono>
#include <cstdint>

namespace pondix {

// What the poll of the address says: the instrument's type, its value as the list shows it
// (empty when there is none), and the state and status as its family's window would judge them.
// registers holds the list's polled registers (kPollRegisterCount of them) when readOk.
LiveLogRecord ListLogRecord(int address, bool readOk, const std::uint16_t* registers,
                            std::chrono::system_clock::time_point time);

} // namespace pondix
