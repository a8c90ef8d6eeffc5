/*
 * Carries out the communication tester's Modbus exchanges. Send values typed as text are
 * range-checked for the selected data type, turned into 16-bit registers or one float, and written
 * through CSerialComm. Reads go the other way and format what comes back into the get-value
 * strings. Each exchange runs under a wait cursor and reports a non-OK result to the user. A
 * refused entry shows an error box and sends nothing. TesterLayoutOf tells the dialog which labels
 * and fields each data type uses.
 */
#include "tester/comm_tester.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"
#include "platform/prompter.h"
#include "resources/string_table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pondix {
namespace {

// The tester talks to any device, so it tries a little harder than a poll and asks the user
// before giving up.

constexpr int kLabelReg1 = 30000;
constexpr int kLabelReg2 = 30001;
constexpr int kLabelReg3 = 30002;
constexpr int kLabelReg1Hex = 30003;
constexpr int kLabelReg1Bin = 30004;
constexpr int kLabelInteger = 30005;
constexpr int kLabelDecimals = 30006;
constexpr int kLabelFloat = 30007;
constexpr int kLabelModiconFloat = 30008;

// Rows follow TesterDataType order. A one-register send has one field, but its read-back shows
// three views of the same register. A scaled integer shows two fields, yet it moves three
// registers.
constexpr TesterLayout kLayouts[kTesterDataTypeCount] = {
    {{kLabelReg1, 0, 0}, {kLabelReg1, kLabelReg1Hex, kLabelReg1Bin}, 1, 3},
    {{kLabelReg1, kLabelReg2, kLabelReg3}, {kLabelReg1, kLabelReg2, kLabelReg3}, 3, 3},
    {{kLabelInteger, kLabelDecimals, 0}, {kLabelInteger, kLabelDecimals, 0}, 2, 2},
    {{kLabelFloat, 0, 0}, {kLabelFloat, 0, 0}, 1, 1},
    {{kLabelModiconFloat, 0, 0}, {kLabelModiconFloat, 0, 0}, 1, 1},
};

// A first call with a null buffer measures the text. The second call gets size + 1 because
// snprintf counts the terminator, which std::string's buffer has room for. For example, "%d" with
// -5 measures 2 and writes into 3.
std::string Printf(const char* format, auto... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

void ShowEntryError(Prompter& prompter, OwnerHandle owner, int stringId) {
    prompter.ShowError(owner, LoadString(stringId), PromptCaption::AppTitle);
}

// A whole number in the range of the register format; a refusal is shown.
std::optional<long> ParseSignedInRange(const std::string& text, long min, long max,
                                       Prompter& prompter, OwnerHandle owner) {
    // A refusal carries the string id to show, so callers only see an empty optional.
    const WholeNumber number = ParseWholeNumberText(text, min, max);
    if (!number.Ok()) {
        ShowEntryError(prompter, owner, number.refusalId);
        return std::nullopt;
    }
    return static_cast<long>(number.value);
}

// Reads the 16-bit pattern as two's complement: 0xFFFF shows "-1" and 0x8000 shows "-32768".
std::string SignedText(std::uint16_t value) {
    return Printf("%d", static_cast<int>(static_cast<std::int16_t>(value)));
}

} // namespace

// An unknown type falls back to the one-register layout, the same fallback SetDataType uses.
const TesterLayout& TesterLayoutOf(int dataType) {
    if (dataType < 0 || dataType >= kTesterDataTypeCount)
        return kLayouts[kTesterOneRegister];
    return kLayouts[dataType];
}

// Accepts -32768 to 32767, so "40000" is refused. The narrowing cast keeps the value because it
// has already been checked against these bounds.
std::optional<std::int16_t> ParseSigned16(const std::string& text, Prompter& prompter,
                                          OwnerHandle owner) {
    const auto value =
        ParseSignedInRange(text, std::numeric_limits<std::int16_t>::min(),
                           std::numeric_limits<std::int16_t>::max(), prompter, owner);
    if (!value)
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::optional<std::int32_t> ParseSigned32(const std::string& text, Prompter& prompter,
                                          OwnerHandle owner) {
    const auto value =
        ParseSignedInRange(text, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), prompter, owner);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

CCommTester::CCommTester(CSerialComm& comm) : comm_(comm) {}

void CCommTester::SetDataType(int type) {
    // The get values are reset even when the same type is picked again.
    dataType = type >= 0 && type < kTesterDataTypeCount ? type : kTesterOneRegister;
    getValues = {"0", "0", "0"};
}

void CCommTester::Report(ModbusResult result, OwnerHandle owner) {
    if (result != kModbusOk)
        ReportModbusFailure(comm_, result, true, owner);
}

std::optional<ModbusResult> CCommTester::Send(OwnerHandle owner) {
    // The wait cursor is held until the function returns.
    const auto wait = comm_.GetPrompter().WaitCursor();
    std::optional<ModbusResult> result;
    switch (dataType) {
    case kTesterFloat:
        result = SendFloat(false, owner);
        break;
    case kTesterModiconFloat:
        result = SendFloat(true, owner);
        break;
    default:
        result = SendRegisters(owner);
        break;
    }
    // An empty result means a typed value was refused and already shown, so there is no Modbus
    // failure to report.
    if (result)
        Report(*result, owner);
    return result;
}

std::optional<ModbusResult> CCommTester::SendRegisters(OwnerHandle owner) {
    Prompter& prompter = comm_.GetPrompter();
    std::uint16_t registers[3] = {};
    if (dataType == kTesterOneRegister) {
        const auto value = ParseSigned16(sendValues[0], prompter, owner);
        if (!value)
            return std::nullopt;
        // The signed value goes out as its bit pattern: -1 is written as 0xFFFF.
        return comm_.WriteRegister(address, sendStart, static_cast<std::uint16_t>(*value),
                                   Exchange::Tester(owner));
    }
    if (dataType == kTesterThreeRegisters) {
        for (int i = 0; i < 3; ++i) {
            const auto value =
                ParseSigned16(sendValues[static_cast<std::size_t>(i)], prompter, owner);
            if (!value)
                return std::nullopt;
            registers[i] = static_cast<std::uint16_t>(*value);
        }
    } else {
        // Both the integer and the decimals are parsed before anything is written, so a bad
        // decimals field sends nothing. The 32-bit integer fills registers 0 and 1 in the word
        // order Int32ToRegisters uses, and the decimals fill register 2.
        const auto integer = ParseSigned32(sendValues[0], prompter, owner);
        if (!integer)
            return std::nullopt;
        const auto decimals = ParseSigned16(sendValues[1], prompter, owner);
        if (!decimals)
            return std::nullopt;
        Int32ToRegisters(*integer, registers[0], registers[1]);
        registers[2] = static_cast<std::uint16_t>(*decimals);
    }
    // The three-register and scaled-integer cases both write all three registers from sendStart.
    return comm_.WriteRegisters(address, sendStart, 3, Exchange::Tester(owner), registers);
}

std::optional<ModbusResult> CCommTester::SendFloat(bool modicon, OwnerHandle owner) {
    const EnteredValue entered = ParseEnteredValue(sendValues[0], comm_.GetPrompter(), owner);
    if (!entered.ok)
        return std::nullopt;
    // The send field is rewritten with the parsed value before the write, so "1.5" becomes
    // "1.500000" even when the exchange then fails.
    sendValues[0] = Printf("%f", static_cast<double>(entered.value));
    const float value = entered.value;
    return modicon
               ? comm_.WriteModiconFloats(address, sendStart, 1, Exchange::Tester(owner), &value)
               : comm_.WriteFloats(address, sendStart, 1, Exchange::Tester(owner), &value);
}

ModbusResult CCommTester::Get(OwnerHandle owner) {
    const auto wait = comm_.GetPrompter().WaitCursor();
    ModbusResult result = kModbusOk;
    // A float read fills only getValues[0]. The other entries keep what SetDataType or an earlier
    // read left in them.
    if (dataType == kTesterFloat || dataType == kTesterModiconFloat) {
        float value = 0.0F;
        result =
            dataType == kTesterFloat
                ? comm_.ReadFloats(address, getStart, 1, Exchange::Tester(owner), &value)
                : comm_.ReadModiconFloats(address, getStart, 1, Exchange::Tester(owner), &value);
        if (result == kModbusOk)
            getValues[0] = Printf("%f", static_cast<double>(value));
    } else {
        std::uint16_t registers[3] = {};
        // Only the one-register type reads a single register. The three-register and
        // scaled-integer types both read three.
        const int count = dataType == kTesterOneRegister ? 1 : 3;
        result = comm_.ReadRegisters(address, getStart, count, Exchange::Tester(owner), registers);
        if (result == kModbusOk) {
            if (dataType == kTesterOneRegister) {
                // For example, 0xFFFF shows "-1", "FFFF" and its bits.
                getValues = {SignedText(registers[0]), Printf("%04X", registers[0]),
                             BitsText(registers[0])};
            } else if (dataType == kTesterThreeRegisters) {
                getValues = {SignedText(registers[0]), SignedText(registers[1]),
                             SignedText(registers[2])};
            } else {
                // The integer is rebuilt from registers 0 and 1 and the decimals come from
                // register 2. getValues[2] is left as it was.
                getValues[0] = Printf("%d", Int32FromRegisters(registers[0], registers[1]));
                getValues[1] = SignedText(registers[2]);
            }
        }
    }
    // Only the fields the layout shows get the dashes. Hidden fields keep their text.
    if (result != kModbusOk) {
        const int shown = TesterLayoutOf(dataType).getFields;
        for (int i = 0; i < shown; ++i)
            getValues[static_cast<std::size_t>(i)] = kTesterNoValue;
    }
    // Report does nothing when the result is OK.
    Report(result, owner);
    return result;
}

ModbusResult CCommTester::WriteCoil(bool on, OwnerHandle owner) {
    const auto wait = comm_.GetPrompter().WaitCursor();
    // There is no typed value to refuse here, so a coil exchange always reaches the instrument.
    const ModbusResult result = comm_.WriteCoil(address, coil, on, Exchange::Tester(owner));
    Report(result, owner);
    return result;
}

} // namespace pondix
