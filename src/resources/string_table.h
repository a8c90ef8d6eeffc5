#pragma once
// The program's one numbered string table. The texts are data (strings.tsv, and the program's own
// and not yet known texts in strings-supplement.tsv beside this file), compiled in at build time.
#include <cstddef>
#include <string>

namespace pondix {

namespace detail {
struct StringEntry {
    int id;
    const char* text;
    std::size_t length;
};
extern const StringEntry kStringEntries[];
extern const std::size_t kStringEntryCount;
} // namespace detail

// The text of a string id; an empty text for an id the table does not hold.
std::string LoadString(int id);
// True when the table holds the id.
bool HasString(int id);

} // namespace pondix
