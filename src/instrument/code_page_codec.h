#pragma once
// The code page of every 8-bit text an instrument or a set-up file holds (names, activity names,
// labels, units, special texts, text parameters, the lines of a set-up file): Windows-1252, one
// byte per character. Inside the program texts are UTF-8; these two functions are the only way
// between the two, for reading and for writing alike.
//
// Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D without a character. They are read as the
// control characters U+0081, U+008D, U+008F, U+0090 and U+009D (as Latin-1 has them) and written
// back as the same bytes, so that a text read and written unchanged keeps every byte it had.
#include <cstddef>
#include <string>
#include <string_view>

namespace pondix {

// The bytes as a UTF-8 text; every byte has a character, so nothing is lost.
std::string FromCodePage(std::string_view bytes);

// A UTF-8 text as bytes of the code page.
struct CodePageBytes {
    std::string bytes;
    // The first character the code page cannot hold, as UTF-8 (empty when every one fitted). It
    // is written as "?"; a malformed UTF-8 sequence counts as such a character (U+FFFD).
    std::string refused;
    bool Ok() const { return refused.empty(); }
};
CodePageBytes ToCodePage(std::string_view text);

// The program's own UTF-8: the character at text[i], with i moved past it (a malformed sequence
// gives U+FFFD for its first byte); and a character appended to a UTF-8 text.
char32_t NextUtf8Character(std::string_view text, std::size_t& i);
void AppendUtf8(char32_t c, std::string& out);

} // namespace pondix
