/*
 * Looks up a text by id with a binary search over the compiled-in entries, so the entries must be
 * sorted by ascending id.
 */
#include "resources/string_table.h"

#include <algorithm>

namespace pondix {
namespace {
const detail::StringEntry* Find(int id) {
    const auto* begin = detail::kStringEntries;
    const auto* end = begin + detail::kStringEntryCount;
    const auto* it = std::lower_bound(
        begin, end, id, [](const detail::StringEntry& e, int key) { return e.id < key; });
    // A miss gives null, which LoadString turns into an empty string.
    return (it != end && it->id == id) ? it : nullptr;
}
} // namespace

std::string LoadString(int id) {
    const auto* entry = Find(id);
    return entry ? std::string(entry->text, entry->length) : std::string();
}

bool HasString(int id) {
    return Find(id) != nullptr;
}

} // namespace pondix
