#include "instrument/instrument_ops.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "resources/string_table.h"

#include <cmath>
#include <memory>

namespace pondix {
namespace {

constexpr int kOperationRetries = 3;
constexpr int kIdentRetries = 2;
constexpr int kStartSettleMs = 500;
constexpr int kLongWriteTimeoutMs = 1000;

bool IsRefusal(ModbusResult result) {
    return result == kExceptionIllegalDataValue || result == kExceptionNegativeAcknowledge;
}

// After a refused command or write the instrument keeps the reason in 40007. Shows prefix + its
// text and returns true; when the reason cannot be read, returns false with that read's result.
bool ExplainRefusal(CSerialComm& comm, int address, const std::string& prefix, bool interactive,
                    OwnerHandle owner, ModbusResult& result) {
    std::uint16_t code = 0;
    result = comm.ReadRegisters(
        address, kCommandErrorRegister, 1,
        Exchange{.retries = kOperationRetries, .interactive = interactive, .owner = owner}, &code);
    if (result != kModbusOk)
        return false;
    comm.GetPrompter().ShowError(owner, prefix + CommandErrorText(code));
    return true;
}

// The failure handling shared by the writes: a refusal is explained from 40007, anything else (a
// failing read of 40007 included) is reported.
void ReportWriteFailure(CSerialComm& comm, int address, ModbusResult result, bool interactive,
                        OwnerHandle owner) {
    if (IsRefusal(result) && ExplainRefusal(comm, address, "", interactive, owner, result))
        return;
    ReportModbusFailure(comm, result, interactive, owner);
}

std::uint16_t TruncatedTypeCode(float raw) {
    if (!std::isfinite(raw))
        return 0;
    // Truncated to an integer, then its low 16 bits.
    double low = std::fmod(std::trunc(static_cast<double>(raw)), 65536.0);
    if (low < 0)
        low += 65536.0;
    return static_cast<std::uint16_t>(low);
}

// A float of the identification block as the integer the record keeps (truncated towards zero); a
// value no integer can hold reads as 0 rather than as whatever the conversion would make of it.
std::int32_t TruncatedInt(float value) {
    if (!std::isfinite(value) || value >= 2147483648.0F || value < -2147483648.0F)
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace

void ReportModbusFailure(CSerialComm& comm, ModbusResult result, bool alreadyAsked,
                         OwnerHandle owner) {
    comm.ShowCommError(result, "", alreadyAsked, owner);
    comm.ShowExceptionError(result, "", owner);
}

int CInstrumentInfo::ReadFromInstrument(CSerialComm& comm, int address, OwnerHandle owner) {
    Clear();
    float block1[kIdentBlock1Floats] = {};
    float block2[kIdentBlock2Floats] = {};
    ModbusResult result = comm.ReadFloats(address, kIdentBlock1Register, kIdentBlock1Floats,
                                          Exchange::Interactive(owner, kIdentRetries), block1);
    if (result == kModbusOk)
        result = comm.ReadFloats(address, kIdentBlock2Register, kIdentBlock2Floats,
                                 Exchange::Interactive(owner, kIdentRetries), block2);
    if (result != kModbusOk) {
        ReportModbusFailure(comm, result, true, owner);
        return 0;
    }
    const int index = TypeIndex(TruncatedTypeCode(block1[0]));
    if (index == kTypeUnknown)
        return 1;
    // Floats by register: 40200 + 2k is block1[k], 40370 + 2k is block2[k].
    rawTypeCode = block1[0];
    typeIndex = index;
    programNumber = block1[1];
    programVersion = block1[2];
    serialNumber = block1[4];
    enabledSoftwareOptions = TruncatedInt(block2[0]);
    firstBatchSetUpReg = TruncatedInt(block2[1]);
    numberOfBatchSetUp = TruncatedInt(block2[2]);
    firstStringSetUpReg = TruncatedInt(block2[3]);
    numberOfStringSetUp = TruncatedInt(block2[4]);
    firstNormalSetUpReg = TruncatedInt(block2[5]);
    numberOfNormalSetUp = TruncatedInt(block2[6]);
    firstSpecialSetUpReg = TruncatedInt(block2[7]);
    numberOfSpecialSetUp = TruncatedInt(block2[8]);
    setUpVersion = TruncatedInt(block2[12]);
    setUpDataVersion = TruncatedInt(block2[13]);
    return 1;
}

TypeIndexResult ReadTypeIndex(CSerialComm& comm, int address, int reg, OwnerHandle owner) {
    std::uint16_t code = 0;
    const ModbusResult result =
        comm.ReadRegisters(address, reg, 1, Exchange::Interactive(owner), &code);
    if (result != kModbusOk) {
        ReportModbusFailure(comm, result, true, owner);
        return {false, kTypeUnknown};
    }
    return {true, TypeIndex(code)};
}

std::string ReadProgramText(CSerialComm& comm, int address, bool interactive, OwnerHandle owner) {
    std::uint16_t block[kProgramInfoCount] = {};
    const ModbusResult result = comm.ReadRegisters(
        address, kProgramInfoRegister, kProgramInfoCount,
        Exchange{.retries = kOperationRetries, .interactive = interactive, .owner = owner}, block);
    if (result != kModbusOk) {
        if (interactive)
            ReportModbusFailure(comm, result, true, owner);
        return kNotRead;
    }
    // 43001-43004 are the fourth to seventh registers of the block.
    return UnpackText(block + 3, 4);
}

StateResult ReadStateAndOfferStart(CSerialComm& comm, int address, int reg, bool offer,
                                   OwnerHandle owner) {
    auto readState = [&]() -> StateResult {
        std::uint16_t state = 0;
        const ModbusResult result =
            comm.ReadRegisters(address, reg, 1, Exchange::Interactive(owner), &state);
        if (result != kModbusOk) {
            ReportModbusFailure(comm, result, true, owner);
            return {false, 0};
        }
        return {true, state};
    };
    const StateResult first = readState();
    if (!first.ok || first.state != kStateWaitForStart || !offer)
        return first;
    const PromptAnswer answer =
        comm.GetPrompter().Ask({owner, LoadString(10654), PromptIcon::Warning, PromptButtons::YesNo,
                                PromptCaption::Empty});
    if (answer != PromptAnswer::Yes)
        return first;
    if (!SendCommand(comm, address, kStartCommand, true, "", "", owner))
        return {false, first.state};
    comm.GetClock().SleepMs(kStartSettleMs);
    return readState();
}

bool SendCommand(CSerialComm& comm, int address, int command, bool interactive,
                 const std::string& prefix, const std::string& extraText, OwnerHandle owner) {
    std::unique_ptr<WaitCursorScope> wait;
    if (interactive)
        wait = comm.GetPrompter().WaitCursor();
    ModbusResult result = comm.WriteCoil(
        address, command, true,
        Exchange{.retries = kOperationRetries, .interactive = interactive, .owner = owner});
    if (result == kModbusOk)
        return true;
    if (!interactive)
        return false;
    if (IsRefusal(result) && ExplainRefusal(comm, address, prefix, interactive, owner, result))
        return false;
    ReportModbusFailure(comm, result, interactive, owner);
    if (!extraText.empty())
        comm.GetPrompter().ShowError(owner, extraText);
    return false;
}

bool WriteFloatValue(CSerialComm& comm, int address, int reg, float value, int timeoutMs,
                     OwnerHandle owner) {
    const int retries = timeoutMs < kLongWriteTimeoutMs ? kOperationRetries : 0;
    const ModbusResult result =
        comm.WriteFloats(address, reg, 1, Exchange{retries, timeoutMs, true, owner}, &value);
    if (result == kModbusOk)
        return true;
    ReportWriteFailure(comm, address, result, true, owner);
    return false;
}

bool WriteText(CSerialComm& comm, int address, int firstRegister, int count,
               const std::string& text, bool interactive, OwnerHandle owner) {
    if (count > 100 || count < 1)
        return false;
    const auto registers = PackText(text, static_cast<std::size_t>(count));
    const ModbusResult result = comm.WriteRegisters(
        address, firstRegister, count,
        Exchange{.retries = kOperationRetries, .interactive = interactive, .owner = owner},
        registers.data());
    if (result == kModbusOk)
        return true;
    if (interactive)
        ReportWriteFailure(comm, address, result, interactive, owner);
    return false;
}

} // namespace pondix
