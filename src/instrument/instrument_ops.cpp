/*
 * Carries out the instrument-level Modbus operations through CSerialComm: reading the
 * identification record, the type, the program text and the state, sending a command coil, and
 * writing a float or a text. Each operation passes its retries, interactivity and owner window in
 * an Exchange. On failure it goes to ReportModbusFailure, or to ExplainRefusal when the instrument
 * refused a command or write with exception 03 or 07. ExplainRefusal reads the reason back from
 * the command error register and shows its text. CInstrumentInfo::ReadFromInstrument reads two
 * float blocks and maps each float into the record through the Fields table and SetField.
 */
#include "instrument/instrument_ops.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_info.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <cmath>
#include <memory>

namespace pondix {
namespace {

// Retries for commands, writes, text and refusal reads; WriteFloatValue drops to none for long
// timeouts.
constexpr int kOperationRetries = 3;
constexpr int kIdentRetries = 2;
// Milliseconds ReadStateAndOfferStart waits between a successful start command and its second
// state read.
constexpr int kStartSettleMs = 500;
// Timeouts of this many milliseconds or more make WriteFloatValue send once, without retries.
constexpr int kLongWriteTimeoutMs = 1000;

// After a refused command or write the instrument keeps the reason in its command error register.
// Shows prefix + its text and returns true; when the reason cannot be read, returns false with that
// read's result.
bool ExplainRefusal(CSerialComm& comm, int address, const std::string& prefix, bool interactive,
                    OwnerHandle owner, ModbusResult& result) {
    std::uint16_t code = 0;
    // result is overwritten with this read's outcome, so a caller that falls back to
    // ReportModbusFailure reports the failed register read, not the original refusal.
    result = comm.ReadRegisters(
        address, reg::kCommandError, 1,
        Exchange{.retries = kOperationRetries, .interactive = interactive, .owner = owner}, &code);
    if (result != kModbusOk)
        return false;
    comm.GetPrompter().ShowError(owner, prefix + CommandErrorText(code));
    return true;
}

// Maps the float type code to 16 bits. NaN and infinities give 0; otherwise the value is truncated
// towards zero and wrapped modulo 65536, e.g. 2001.7 gives 2001 and -1.0 gives 65535.
std::uint16_t TruncatedTypeCode(float raw) {
    if (!std::isfinite(raw))
        return 0;
    // Truncated to an integer, then its low 16 bits.
    double low = std::fmod(std::trunc(static_cast<double>(raw)), 65536.0);
    // fmod keeps the sign of its dividend, so negative results are shifted into 0..65535.
    if (low < 0)
        low += 65536.0;
    return static_cast<std::uint16_t>(low);
}

// A float of the identification block as the integer the record keeps (truncated towards zero); a
// value no integer can hold reads as 0 rather than as whatever the conversion would make of it.
std::int32_t TruncatedInt(float value) {
    // The bounds are plus and minus 2^31, exact as floats, and any finite float inside them
    // converts without overflow, e.g. 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(value) || value >= 2147483648.0F || value < -2147483648.0F)
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace

// Only these two exception replies lead to a read of the command error register; every other
// result is reported as a communication or exception error.
bool IsRefusal(ModbusResult result) {
    return result == kExceptionIllegalDataValue || result == kExceptionNegativeAcknowledge;
}

void ReportModbusFailure(CSerialComm& comm, ModbusResult result, bool alreadyAsked,
                         OwnerHandle owner) {
    comm.ShowCommError(result, "", alreadyAsked, owner);
    comm.ShowExceptionError(result, "", owner);
}

void ReportWriteFailure(CSerialComm& comm, int address, ModbusResult result, bool interactive,
                        OwnerHandle owner) {
    // When the refusal reason is read and shown, nothing else is reported; when that read fails,
    // result now holds the read's failure, and that is what gets reported.
    if (IsRefusal(result) && ExplainRefusal(comm, address, "", interactive, owner, result))
        return;
    ReportModbusFailure(comm, result, interactive, owner);
}

// Built once on first call; each row names one identification register and exactly one target
// member, a float member pointer or an int member pointer with the other null.
const std::vector<IdentField>& CInstrumentInfo::Fields() {
    using I = CInstrumentInfo;
    static const std::vector<IdentField> fields = {
        {reg::kIdentTypeCode, &I::rawTypeCode, nullptr, true},
        {reg::kIdentProgramNumber, &I::programNumber, nullptr, true},
        {reg::kIdentProgramVersion, &I::programVersion, nullptr, true},
        {reg::kIdentSerialNumber, &I::serialNumber, nullptr, true},
        {reg::kIdentSoftwareOptions, nullptr, &I::enabledSoftwareOptions, false},
        {reg::kIdentFirstBatchSetUp, nullptr, &I::firstBatchSetUpReg, false},
        {reg::kIdentBatchSetUpCount, nullptr, &I::numberOfBatchSetUp, false},
        {reg::kIdentFirstStringSetUp, nullptr, &I::firstStringSetUpReg, false},
        {reg::kIdentStringSetUpCount, nullptr, &I::numberOfStringSetUp, false},
        {reg::kIdentFirstNormalSetUp, nullptr, &I::firstNormalSetUpReg, true},
        {reg::kIdentNormalSetUpCount, nullptr, &I::numberOfNormalSetUp, true},
        {reg::kIdentFirstSpecialSetUp, nullptr, &I::firstSpecialSetUpReg, true},
        {reg::kIdentSpecialSetUpCount, nullptr, &I::numberOfSpecialSetUp, true},
        {reg::kIdentSetUpVersion, nullptr, &I::setUpVersion, true},
        {reg::kIdentSetUpDataVersion, nullptr, &I::setUpDataVersion, true},
    };
    return fields;
}

// Linear search for reg; returns false when no row has it, leaving the record untouched. Float
// rows take the value as is, int rows go through TruncatedInt, and the type code row also sets
// typeIndex, e.g. a raw 2002.0 gives code 2002 and type index 2.
bool CInstrumentInfo::SetField(int reg, float value) {
    for (const IdentField& field : Fields()) {
        if (field.reg != reg)
            continue;
        if (field.floatField != nullptr)
            this->*field.floatField = value;
        else
            this->*field.intField = TruncatedInt(value);
        if (reg == reg::kIdentTypeCode)
            typeIndex = TypeIndex(TruncatedTypeCode(value));
        return true;
    }
    return false;
}

// Clears the record first, so a failed read leaves it empty. The second block is read only after
// the first succeeds, and either failure is reported with alreadyAsked true and returns 0.
// Otherwise it returns 1, even when the type is unknown and the record is cleared again.
int CInstrumentInfo::ReadFromInstrument(CSerialComm& comm, int address, OwnerHandle owner) {
    Clear();
    float block1[reg::kIdentBlock1Floats] = {};
    float block2[reg::kIdentBlock2Floats] = {};
    ModbusResult result = comm.ReadFloats(address, reg::kIdentBlock1, reg::kIdentBlock1Floats,
                                          Exchange::Interactive(owner, kIdentRetries), block1);
    if (result == kModbusOk)
        result = comm.ReadFloats(address, reg::kIdentBlock2, reg::kIdentBlock2Floats,
                                 Exchange::Interactive(owner, kIdentRetries), block2);
    if (result != kModbusOk) {
        ReportModbusFailure(comm, result, true, owner);
        return 0;
    }
    // Each field is a float of one of the two blocks, two registers a float.
    for (const IdentField& field : Fields()) {
        // A field belongs to the first block when its register lies below the second block's
        // start.
        const bool first = field.reg < reg::kIdentBlock2;
        // The register offset is halved because each float spans two registers, e.g. an offset of
        // 6 picks float 2.
        const int index = reg::Offset(field.reg, first ? reg::kIdentBlock1 : reg::kIdentBlock2) / 2;
        SetField(field.reg, first ? block1[index] : block2[index]);
    }
    // An unknown type leaves the whole record empty.
    if (typeIndex == kTypeUnknown)
        Clear();
    return 1;
}

// A failed read is reported and yields ok false with kTypeUnknown, while a successful read of a
// code absent from the type table gives ok true with kTypeUnknown, so callers must check both.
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

// Reads the whole program information block and unpacks only its text part, kProgramTextCount
// registers from kProgramText's offset within the block. On failure it returns kNotRead and
// reports only when interactive.
std::string ReadProgramText(CSerialComm& comm, int address, bool interactive, OwnerHandle owner) {
    std::uint16_t block[reg::kProgramInfoCount] = {};
    const ModbusResult result = comm.ReadRegisters(
        address, reg::kProgramInfo, reg::kProgramInfoCount,
        Exchange{.retries = kOperationRetries, .interactive = interactive, .owner = owner}, block);
    if (result != kModbusOk) {
        if (interactive)
            ReportModbusFailure(comm, result, true, owner);
        return kNotRead;
    }
    return UnpackText(block + reg::Offset(reg::kProgramText, reg::kProgramInfo),
                      reg::kProgramTextCount);
}

// The prompt appears only when the first read succeeds, the state is wait-for-start and offer is
// set; a No answer returns the first read unchanged. A failed start command returns ok false but
// keeps the first state. After a successful command the second read's result is returned.
StateResult ReadStateAndOfferStart(CSerialComm& comm, int address, int reg, bool offer,
                                   OwnerHandle owner) {
    // Each read reports its own failure, so a failing second read after the start shows an error
    // as well.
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
        comm.GetPrompter().Ask({owner, LoadString(str::kStartQuestion), PromptIcon::Warning,
                                PromptButtons::YesNo, PromptCaption::Empty});
    if (answer != PromptAnswer::Yes)
        return first;
    if (!SendCommand(comm, address, kStartCommand, true, "", "", owner))
        return {false, first.state};
    comm.GetClock().SleepMs(kStartSettleMs);
    return readState();
}

// Writes true to the coil numbered command, e.g. kStartCommand is coil 16. wait lives until the
// function returns, so the wait cursor scope also spans the error messages shown below.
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
    // Non-interactive sends fail without any message.
    if (!interactive)
        return false;
    // A refusal whose reason is shown skips extraText; extraText only follows a generic failure
    // report.
    if (IsRefusal(result) && ExplainRefusal(comm, address, prefix, interactive, owner, result))
        return false;
    ReportModbusFailure(comm, result, interactive, owner);
    if (!extraText.empty())
        comm.GetPrompter().ShowError(owner, extraText);
    return false;
}

bool WriteFloatValue(CSerialComm& comm, int address, int reg, float value, int timeoutMs,
                     OwnerHandle owner) {
    // e.g. a 500 ms timeout uses kOperationRetries while 1000 ms or more sends once.
    const int retries = timeoutMs < kLongWriteTimeoutMs ? kOperationRetries : 0;
    const ModbusResult result =
        comm.WriteFloats(address, reg, 1, Exchange{retries, timeoutMs, true, owner}, &value);
    if (result == kModbusOk)
        return true;
    // Always reports, since this write is always interactive.
    ReportWriteFailure(comm, address, result, true, owner);
    return false;
}

bool WriteText(CSerialComm& comm, int address, int firstRegister, int count,
               const std::string& text, bool interactive, OwnerHandle owner) {
    // Counts outside 1..100 fail without sending or reporting anything.
    if (count > 100 || count < 1)
        return false;
    // PackText fills exactly count registers, padding with blanks and dropping bytes beyond 2 x
    // count.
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
