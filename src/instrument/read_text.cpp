/*
 * Reads a block of text registers from an instrument and trims the padding of such texts.
 */
#include "instrument/read_text.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"

#include <array>
#include <cstdint>

namespace pondix {

// Strips blanks and zero bytes only at the end; leading and inner ones stay.
std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

namespace {
constexpr int kTextRetries = 3;
}

bool ReadText(CSerialComm& comm, int slave, int firstRegister, int count, bool interactive,
              OwnerHandle owner, std::string& text) {
    if (count > kMaxTextRegisters)
        return false;
    // Fixed buffer of kMaxTextRegisters registers, which the check above keeps count within.
    std::array<std::uint16_t, kMaxTextRegisters> registers{};
    const ModbusResult result = comm.ReadRegisters(
        slave, firstRegister, count,
        Exchange{.retries = kTextRetries, .interactive = interactive, .owner = owner},
        registers.data());
    if (result != kModbusOk) {
        if (interactive)
            ReportModbusFailure(comm, result, true, owner);
        text.clear();
        return false;
    }
    // UnpackText stops at the first zero byte but keeps trailing blanks, which
    // WithoutTrailingBlanks can remove.
    text = UnpackText(registers.data(), static_cast<std::size_t>(count));
    return true;
}

} // namespace pondix
