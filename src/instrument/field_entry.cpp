/*
 * Turns the text of a dialog's number field into a whole number within bounds, and on refusal
 * shows a warning box through the prompter before handing back no value, so callers only need to
 * test the optional.
 */
#include "instrument/field_entry.h"

#include "instrument/register_formats.h"
#include "platform/prompter.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace pondix {
namespace {

void ShowValidationMessage(Prompter& prompter, OwnerHandle owner, const std::string& text) {
    prompter.Ask({owner, text, PromptIcon::Warning, PromptButtons::Ok, PromptCaption::AppTitle});
}

} // namespace

std::optional<long long> ParseWholeNumber(const std::string& text, long long min, long long max) {
    // A dialog's number field may end in blanks.
    std::string trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    const WholeNumber number = ParseWholeNumberText(trimmed, min, max);
    if (!number.Ok())
        return std::nullopt;
    return number.value;
}

std::string IntegerRangeMessage(long long min, long long max) {
    return "Enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
}

std::string IntegerMessage() {
    return "Enter an integer.";
}

std::optional<long long> TakeWholeNumber(const std::string& text, long long min, long long max,
                                         Prompter& prompter, OwnerHandle owner) {
    auto value = ParseWholeNumber(text, min, max);
    if (!value)
        ShowValidationMessage(prompter, owner, IntegerRangeMessage(min, max));
    return value;
}

// Uses the full int range as bounds, so the cast below cannot overflow, and refuses with
// IntegerMessage rather than a range message.
std::optional<int> TakeInteger(const std::string& text, Prompter& prompter, OwnerHandle owner) {
    const auto value =
        ParseWholeNumber(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!value) {
        ShowValidationMessage(prompter, owner, IntegerMessage());
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

} // namespace pondix
