#pragma once
// How register contents become numbers and texts and back.
#include "comm/register_words.h"
#include "platform/owner.h"
#include "resources/string_ids.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class Prompter;
class CSerialComm;

// Placeholders shown instead of a value.
inline constexpr const char* kNotRead = "------";
inline constexpr const char* kIllegalDecimals = "EEEEEE";
inline constexpr const char* kUnknownName = "??????";

struct ScaledResult {
    bool valid = false; // false when the decimals are above 6
    double value = 0.0;
};
// (signed 32-bit of high, low) / 10^decimals for decimals 0-6.
ScaledResult ScaledValue(std::uint16_t high, std::uint16_t low, std::uint16_t decimals);

// The unsigned 32-bit number high x 65536 + low as "01-2345".
std::string SerialNumberText(std::uint16_t high, std::uint16_t low);
// The float rounded to a whole number, in the same form.
std::string SerialNumberTextFromFloat(float value);

// The value with digits digits in all ("12.3457" for 12.345678 and 6).
std::string FormatSignificant(float value, int digits);

// "1111 1111 1111 1110": most significant bit first, a blank after every four bits.
std::string BitsText(std::uint16_t value);

struct EnteredValue {
    bool ok = false;
    float value = 0.0F;
};
// Checks a typed number; a refusal is shown (4000 or 4001) in an error box owned by owner.
EnteredValue ParseEnteredValue(const std::string& text, Prompter& prompter, OwnerHandle owner);

// The refusals of a typed number: "Illegal character in entered value." and "Entered value out of
// range.".
inline constexpr int kNotANumberId = str::kNotANumber;
inline constexpr int kOutOfRangeId = str::kOutOfRange;

// A typed whole number: decimal digits with an optional sign, blanks before it allowed. An empty
// text or one with anything else is refused with kNotANumberId, a number outside [min, max] with
// kOutOfRangeId; refusalId is 0 for a good number.
struct WholeNumber {
    long long value = 0;
    int refusalId = 0;
    bool Ok() const { return refusalId == 0; }
};
WholeNumber ParseWholeNumberText(const std::string& text, long long min, long long max);

// Text registers: two characters per register, the first in the high byte. Reading ends at the
// first zero byte; writing pads with blanks and cuts a longer text at 2 x count characters.
std::string UnpackText(const std::uint16_t* registers, std::size_t count);
std::vector<std::uint16_t> PackText(const std::string& text, std::size_t count);

} // namespace pondix
