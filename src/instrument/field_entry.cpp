#include "instrument/field_entry.h"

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
    const char* begin = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (*begin == '\0')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0' || value < min || value > max)
        return std::nullopt;
    return value;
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
