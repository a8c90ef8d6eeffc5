/*
 * Fills numbered places in a text: %1 to %9 take the arguments in list order, and LoadStringWith
 * does this for a string-table text.
 */
#include "comm/text_arguments.h"

#include "resources/string_table.h"

namespace pondix {

std::string FillArguments(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a digit 1-9 after % counts, so '%0' and '%%' stay as they are. With {"a", "b"}, "%2
        // of %1" gives "b of a".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < args.size()) {
                filled += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

std::string LoadStringWith(int id, std::initializer_list<std::string_view> args) {
    return FillArguments(LoadString(id), args);
}

} // namespace pondix
