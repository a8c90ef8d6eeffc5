#pragma once
// The number formats of the command-line tool: how register contents are written out, one value a
// line, and how the values typed for a write become registers. The formats are those of the
// communication tester, with unsigned, hexadecimal and binary registers on their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondix {

enum class CliFormat { S16, U16, Hex, Bin, S32, Scaled, Float, Modicon };

struct CliFormatInfo {
    CliFormat format;
    const char* name;
    int registersPerValue;
    const char* description;
};
// Every format, in the order the help lists them.
const std::vector<CliFormatInfo>& CliFormats();
const CliFormatInfo& FormatInfo(CliFormat format);
std::optional<CliFormat> FindCliFormat(std::string_view name);

// A whole number typed by the user, as the program checks every one (ParseWholeNumberText), with
// no blank before it either: messageId is 0 when the number is good, otherwise the refusal's
// string.
struct CliNumber {
    long long value = 0;
    int messageId = 0;
    bool Ok() const { return messageId == 0; }
};
CliNumber ParseCliNumber(const std::string& text, long long min, long long max);

// The values of registers read, one text each, in the format (registersPerValue registers a value;
// a scaled value with more than 6 decimals is "EEEEEE").
std::vector<std::string> FormatRegisterValues(CliFormat format, const std::uint16_t* registers,
                                              std::size_t valueCount);
// A float as the shortest text that reads back as the same float.
std::string FormatFloatValue(float value);

// The registers of one typed value for a register format (not the float formats, which the
// system's value check takes). On a refusal messageId is 4000 or 4001.
struct CliRegisters {
    std::vector<std::uint16_t> registers;
    int messageId = 0;
    bool Ok() const { return messageId == 0; }
};
CliRegisters ParseRegisterValue(CliFormat format, const std::string& text);

} // namespace pondix
