/*
 * Sends the boot loader's register writes in a single WriteRegisters call each. A result other
 * than kModbusOk is turned into a report through the instrument_ops helpers, and the function
 * returns false.
 */
#include "upgrade/boot_loader_commands.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/registers.h"

namespace pondix {
namespace {

constexpr int kEraseRetries = 2;
constexpr int kEraseTimeoutMs = 1000;

} // namespace

bool WriteBootRegisters(CSerialComm& comm, int address, int firstRegister,
                        const std::vector<std::uint16_t>& words, int retries,
                        bool reportCommandErrors, OwnerHandle owner) {
    // The retries come from the caller, while the timeout is the interactive exchange's own.
    const ModbusResult result =
        comm.WriteRegisters(address, firstRegister, static_cast<int>(words.size()),
                            Exchange::Interactive(owner, retries), words.data());
    if (result == kModbusOk)
        return true;
    // With reportCommandErrors, the report also gets the instrument address, which it needs to
    // explain a refusal.
    if (reportCommandErrors)
        ReportWriteFailure(comm, address, result, true, owner);
    else
        ReportModbusFailure(comm, result, true, owner);
    return false;
}

bool EraseCommand(CSerialComm& comm, int address, const std::vector<std::uint16_t>& eraseKey,
                  std::uint16_t code, OwnerHandle owner) {
    // A copy, so the caller's key stays as it is; the code word follows the key words in a single
    // write to kBootErase.
    std::vector<std::uint16_t> words = eraseKey;
    words.push_back(code);
    const ModbusResult result =
        comm.WriteRegisters(address, reg::kBootErase, static_cast<int>(words.size()),
                            Exchange{kEraseRetries, kEraseTimeoutMs, true, owner}, words.data());
    if (result == kModbusOk)
        return true;
    ReportModbusFailure(comm, result, true, owner);
    return false;
}

} // namespace pondix
