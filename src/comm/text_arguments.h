#pragma once
// Texts of the string table with places to fill in: %1 to %9 stand for the first to the ninth
// argument, so a translated text may put them in any order.
#include <initializer_list>
#include <string>
#include <string_view>

namespace pondix {

// The text with each %n replaced by the n-th argument (counted from 1). A %n without its
// argument, and every other %, stays as it stands; an argument's own % signs are not looked at.
std::string FillArguments(std::string_view text, std::initializer_list<std::string_view> args);

// The string table's text of the id with its arguments filled in.
std::string LoadStringWith(int id, std::initializer_list<std::string_view> args);

} // namespace pondix
