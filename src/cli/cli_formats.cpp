/*
 * Turns register contents into text, and typed text into registers, for each of the command-line
 * tool's formats. The CliFormats table gives each format its name and how many registers one value
 * spans. FormatInfo and FormatRegisterValues look a format up in that table, and
 * FormatRegisterValues walks a register block registersPerValue registers at a time.
 * ParseRegisterValue picks a parser by format. The 16- and 32-bit integer formats go through
 * ParseCliNumber with their range, hex and binary have their own digit loops, and a scaled value
 * becomes a 32-bit integer in two registers plus a third register that holds its decimals.
 */
#include "cli/cli_formats.h"

#include "instrument/register_formats.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace pondix {

namespace {

// The largest count of decimals a scaled value may carry, both when it is typed and when it is
// read back; a larger count read back is shown as kIllegalDecimals.
constexpr int kMaxDecimals = 6;
// The number of binary digits in one register; a 17th digit is refused as out of range.
constexpr int kRegisterBits = 16;

// Formats one integer with a printf format into a 32-byte buffer; in this file it is used only
// with %04llX, whose text for one register is four digits.
std::string Printf(const char* format, long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The integer with the point put in front of its last decimals digits: -123 and 2 give -1.23.
std::string ScaledText(std::int32_t integer, int decimals) {
    // The magnitude is taken as long long so that INT32_MIN negates without overflow: -2147483648
    // becomes 2147483648.
    const long long magnitude = integer < 0 ? -static_cast<long long>(integer) : integer;
    const char* sign = integer < 0 ? "-" : "";
    char text[32];
    if (decimals == 0) {
        std::snprintf(text, sizeof text, "%s%lld", sign, magnitude);
        return text;
    }
    // scale is 10 to the power decimals; with 2 decimals it is 100, so a magnitude of 123 splits
    // into 1 and 23.
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // %0*lld pads the fraction with zeros to decimals digits: -5 with 2 decimals splits into 0 and
    // 5 and is written -0.05.
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", sign, magnitude / scale, decimals,
                  magnitude % scale);
    return text;
}

// A result with no registers, carrying only the refusal's message id.
CliRegisters Refused(int messageId) {
    CliRegisters refused;
    refused.messageId = messageId;
    return refused;
}

// Binary digits, blanks and underscores allowed between groups.
CliRegisters ParseBinary(const std::string& text) {
    // An unsigned is enough, because the digit count stops the loop before a 17th digit is shifted
    // in.
    unsigned value = 0;
    int digits = 0;
    for (const char c : text) {
        // Blanks and underscores are skipped anywhere, even at either end, so both "1111 0000" and
        // "_1_" are accepted.
        if (c == ' ' || c == '_')
            continue;
        if (c != '0' && c != '1')
            return Refused(kNotANumberId);
        // The count is checked before the shift, so a 17th digit is refused even when the leading
        // digits are zeros.
        if (++digits > kRegisterBits)
            return Refused(kOutOfRangeId);
        value = value << 1 | static_cast<unsigned>(c - '0');
    }
    // An empty text, or one made only of blanks and underscores, has no digits and is not a
    // number.
    if (digits == 0)
        return Refused(kNotANumberId);
    return {{static_cast<std::uint16_t>(value)}, 0};
}

// A decimal number as a scaled integer: the digits after the point give the decimals.
CliRegisters ParseScaled(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    // At most one sign is taken, and only in front; a '+' leaves negative false.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long integer = 0;
    int decimals = 0;
    // Only the first point is taken as the decimal point; a second one falls through to the digit
    // check and is refused as not a number.
    bool point = false;
    bool anyDigit = false;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return Refused(kNotANumberId);
        anyDigit = true;
        if (point)
            ++decimals;
        // The digits before and after the point build one integer: "-1.23" gives 123 with 2
        // decimals, and then -123 once the sign is applied.
        integer = integer * 10 + (c - '0');
        // Held just above the largest magnitude so that a long row of digits cannot overflow.
        if (integer > static_cast<long long>(INT_MAX) + 1) {
            // The value is pinned at INT_MAX + 1. A negative text can therefore still reach
            // exactly INT_MIN, while any larger magnitude is marked too large.
            tooLarge = true;
            integer = static_cast<long long>(INT_MAX) + 1;
        }
    }
    // A sign alone, a point alone or an empty text is not a number.
    if (!anyDigit)
        return Refused(kNotANumberId);
    if (negative)
        integer = -integer;
    // The range is checked after the sign. 2147483648 is refused by integer > INT_MAX, while
    // -2147483648 equals INT_MIN and passes. More than 6 decimals is refused as out of range, not
    // as not a number.
    if (tooLarge || decimals > kMaxDecimals || integer > INT_MAX || integer < INT_MIN)
        return Refused(kOutOfRangeId);
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    // The integer is split into its high and low registers; the third register written next holds
    // the decimals, which matches the three registers of the scaled row in the table.
    Int32ToRegisters(static_cast<std::int32_t>(integer), high, low);
    return {{high, low, static_cast<std::uint16_t>(decimals)}, 0};
}

} // namespace

// The table is built once, on the first call. Its row order is the order the help lists, and
// registersPerValue tells FormatRegisterValues how far to step through a block.
const std::vector<CliFormatInfo>& CliFormats() {
    static const std::vector<CliFormatInfo> formats = {
        {CliFormat::S16, "s16", 1, "signed 16-bit register"},
        {CliFormat::U16, "u16", 1, "unsigned 16-bit register"},
        {CliFormat::Hex, "hex", 1, "register in hexadecimal, FFFE"},
        {CliFormat::Bin, "bin", 1, "register in binary, 1111 1111 1111 1110"},
        {CliFormat::S32, "s32", 2, "signed 32-bit integer, high word first"},
        {CliFormat::Scaled, "scaled", 3, "32-bit integer and its decimals, -1.23"},
        {CliFormat::Float, "float", 2, "IEEE float, high word first"},
        {CliFormat::Modicon, "modicon", 2, "IEEE float, low word first (Modicon)"},
    };
    return formats;
}

const CliFormatInfo& FormatInfo(CliFormat format) {
    for (const auto& info : CliFormats()) {
        if (info.format == format)
            return info;
    }
    // A format missing from the table falls back to the first row, s16, so the function still
    // returns a reference to a real row.
    return CliFormats().front();
}

std::optional<CliFormat> FindCliFormat(std::string_view name) {
    for (const auto& info : CliFormats()) {
        // Names are matched exactly and with case, so "HEX" is not found.
        if (name == info.name)
            return info.format;
    }
    return std::nullopt;
}

CliNumber ParseCliNumber(const std::string& text, long long min, long long max) {
    // A blank around a number of the command line is refused at either end: it came from a quoted
    // argument and is no part of the number.
    if (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        return {0, kNotANumberId};
    // The rest of the text and the range min..max are left to ParseWholeNumberText, whose value
    // and refusal are passed on unchanged.
    const WholeNumber number = ParseWholeNumberText(text, min, max);
    return {number.value, number.refusalId};
}

std::string FormatFloatValue(float value) {
    char text[32];
    // std::to_chars with no format or precision gives the shortest round-trip text, and the
    // 32-character buffer holds any float.
    const auto done = std::to_chars(text, text + sizeof text, value);
    return std::string(text, done.ptr);
}

// registers must hold valueCount × registersPerValue entries: for 2 scaled values that is 6
// registers, and value v starts at registers + 3v.
std::vector<std::string> FormatRegisterValues(CliFormat format, const std::uint16_t* registers,
                                              std::size_t valueCount) {
    std::vector<std::string> lines;
    const auto perValue = static_cast<std::size_t>(FormatInfo(format).registersPerValue);
    for (std::size_t v = 0; v < valueCount; ++v) {
        const std::uint16_t* r = registers + v * perValue;
        switch (format) {
        case CliFormat::S16:
            // The register's bits are read as signed: 0xFFFE gives -2 here, where u16 gives 65534.
            lines.push_back(std::to_string(static_cast<std::int16_t>(r[0])));
            break;
        case CliFormat::U16:
            lines.push_back(std::to_string(r[0]));
            break;
        case CliFormat::Hex:
            // Four upper-case hex digits with leading zeros: the register value 10 is written
            // 000A.
            lines.push_back(Printf("%04llX", r[0]));
            break;
        case CliFormat::Bin:
            lines.push_back(BitsText(r[0]));
            break;
        case CliFormat::S32:
            lines.push_back(std::to_string(Int32FromRegisters(r[0], r[1])));
            break;
        case CliFormat::Scaled:
            // A decimals register above 6 cannot be scaled, so kIllegalDecimals is written in
            // place of a number.
            lines.push_back(r[2] > kMaxDecimals ? kIllegalDecimals
                                                : ScaledText(Int32FromRegisters(r[0], r[1]), r[2]));
            break;
        case CliFormat::Float:
        case CliFormat::Modicon:
            // Both float formats share one conversion; the last argument tells FloatFromRegisters
            // that Modicon puts the low word first.
            lines.push_back(
                FormatFloatValue(FloatFromRegisters(r[0], r[1], format == CliFormat::Modicon)));
            break;
        }
    }
    return lines;
}

CliRegisters ParseRegisterValue(CliFormat format, const std::string& text) {
    switch (format) {
    case CliFormat::S16:
    case CliFormat::U16: {
        // s16 takes -32768..32767 and u16 takes 0..65535; the cast keeps the bits, so -2 is stored
        // as 0xFFFE.
        const bool isSigned = format == CliFormat::S16;
        const CliNumber n =
            ParseCliNumber(text, isSigned ? INT16_MIN : 0, isSigned ? INT16_MAX : UINT16_MAX);
        if (!n.Ok())
            return Refused(n.messageId);
        return {{static_cast<std::uint16_t>(n.value)}, 0};
    }
    case CliFormat::Hex: {
        std::string digits = text;
        // An optional 0x or 0X prefix is dropped only when digits follow it; "0x" alone stays as
        // it is and is refused as not a number.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.erase(0, 2);
        unsigned value = 0;
        const auto done = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.empty() || done.ptr != digits.data() + digits.size())
            return Refused(done.ec == std::errc::result_out_of_range ? kOutOfRangeId
                                                                     : kNotANumberId);
        // A value that fits an unsigned but not a register, such as 10000 in hex, is refused as
        // out of range.
        if (value > UINT16_MAX)
            return Refused(kOutOfRangeId);
        return {{static_cast<std::uint16_t>(value)}, 0};
    }
    case CliFormat::Bin:
        return ParseBinary(text);
    case CliFormat::S32: {
        // s32 takes INT32_MIN..INT32_MAX and is split high word first, as the s32 row of the table
        // says.
        const CliNumber n = ParseCliNumber(text, INT32_MIN, INT32_MAX);
        if (!n.Ok())
            return Refused(n.messageId);
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        Int32ToRegisters(static_cast<std::int32_t>(n.value), high, low);
        return {{high, low}, 0};
    }
    case CliFormat::Scaled:
        return ParseScaled(text);
    case CliFormat::Float:
    case CliFormat::Modicon:
        // The float formats have no parser here and fall through to the refusal below.
        break;
    }
    return Refused(kNotANumberId);
}

} // namespace pondix
