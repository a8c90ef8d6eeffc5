#pragma once
// Whole numbers typed into a dialog's number field. A field that does not hold a whole number in
// its range is refused with the validation message the dialogs share, and the action stops.
#include "platform/owner.h"

#include <optional>
#include <string>

namespace pondix {

class Prompter;

// The number in text (blanks around it allowed) when it is a whole number from min to max.
std::optional<long long> ParseWholeNumber(const std::string& text, long long min, long long max);

// "Enter an integer between 1 and 247."
std::string IntegerRangeMessage(long long min, long long max);

// "Enter an integer."
std::string IntegerMessage();

// ParseWholeNumber; a refusal shows IntegerRangeMessage in a warning box owned by owner, with the
// application title as caption.
std::optional<long long> TakeWholeNumber(const std::string& text, long long min, long long max,
                                         Prompter& prompter, OwnerHandle owner);

// A whole number for a field that has no range of its own: anything an int holds. A refusal shows
// IntegerMessage the same way.
std::optional<int> TakeInteger(const std::string& text, Prompter& prompter, OwnerHandle owner);

} // namespace pondix
