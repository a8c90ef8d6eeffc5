#include "instrument/register_formats.h"

#include "instrument/code_page_codec.h"
#include "platform/prompter.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pondix {

namespace {
constexpr double kEntryLimit = 99999999.99999999;

std::string SerialForm(std::string digits) {
    // At least six digits, then a "-" before the last four.
    return digits.substr(0, digits.size() - 4) + "-" + digits.substr(digits.size() - 4);
}

std::string Printf(const char* format, auto... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}
} // namespace

ScaledResult ScaledValue(std::uint16_t high, std::uint16_t low, std::uint16_t decimals) {
    if (decimals > 6)
        return {false, 0.0};
    return {true, Int32FromRegisters(high, low) / std::pow(10.0, decimals)};
}

std::string SerialNumberText(std::uint16_t high, std::uint16_t low) {
    const std::uint32_t number = static_cast<std::uint32_t>(high) << 16 | low;
    return SerialForm(Printf("%06u", number));
}

std::string SerialNumberTextFromFloat(float value) {
    return SerialForm(Printf("%06.0f", static_cast<double>(value)));
}

std::string FormatSignificant(float value, int digits) {
    const double v = value;
    std::string plain = Printf("%f", v);
    if (!plain.empty() && plain[0] == '-')
        plain.erase(0, 1);
    const auto point = plain.find('.');
    const int integerDigits = static_cast<int>(point == std::string::npos ? plain.size() : point);
    const int precision = std::max(0, digits - integerDigits);
    std::string text = Printf("%.*f", precision, v);
    if (precision > 0) {
        const std::size_t limit = static_cast<std::size_t>(digits) + (v < 0 ? 2U : 1U);
        if (text.size() > limit)
            text.pop_back(); // rounding added an integer digit
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

WholeNumber ParseWholeNumberText(const std::string& text, long long min, long long max) {
    const char* begin = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0')
        return {0, kNotANumberId};
    if (errno == ERANGE || value < min || value > max)
        return {0, kOutOfRangeId};
    return {value, 0};
}

namespace {

// Decimal notation: an optional sign, digits with at most one point (at least one digit), and an
// optional exponent; blanks before it. No hexadecimal, no "inf" or "nan", nothing empty, nothing
// after it.
bool IsDecimalNotation(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i - start;
    };
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

std::string BitsText(std::uint16_t value) {
    std::string text;
    for (int bit = 15; bit >= 0; --bit) {
        text += (value >> bit & 1U) != 0 ? '1' : '0';
        if (bit % 4 == 0 && bit != 0)
            text += ' ';
    }
    return text;
}

EnteredValue ParseEnteredValue(const std::string& text, Prompter& prompter, OwnerHandle owner) {
    if (!IsDecimalNotation(text)) {
        prompter.ShowError(owner, LoadString(kNotANumberId));
        return {};
    }
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    const auto single = static_cast<float>(value);
    // Beyond the limits, or a value other than zero that a float cannot hold (it would be written
    // as 0 or lose its digits in a denormal).
    const bool lost = value != 0.0 && std::fabs(value) < static_cast<double>(FLT_MIN);
    if (errno == ERANGE || !std::isfinite(value) || value > kEntryLimit || value < -kEntryLimit ||
        lost) {
        prompter.ShowError(owner, LoadString(kOutOfRangeId));
        return {};
    }
    return {true, single};
}

// The registers hold bytes of the instruments' code page; the texts on this side are UTF-8. A
// longer text is cut at 2 x count bytes, and a character the code page cannot hold is written as
// "?" (the entries refuse it beforehand).
std::string UnpackText(const std::uint16_t* registers, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        for (const int shift : {8, 0}) {
            const char c = static_cast<char>((registers[i] >> shift) & 0xFF);
            if (c == '\0')
                return FromCodePage(bytes);
            bytes += c;
        }
    }
    return FromCodePage(bytes);
}

std::vector<std::uint16_t> PackText(const std::string& text, std::size_t count) {
    const std::string bytes = ToCodePage(text).bytes;
    std::vector<std::uint16_t> registers(count);
    auto at = [&](std::size_t i) -> unsigned {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x20U;
    };
    for (std::size_t i = 0; i < count; ++i)
        registers[i] = static_cast<std::uint16_t>(at(2 * i) << 8 | at(2 * i + 1));
    return registers;
}

} // namespace pondix
