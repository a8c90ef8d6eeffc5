#pragma once
// Set-up files are 8-bit text: bytes as typed, in whatever code page the writing program or the
// user's editor used, UTF-8 or a Windows code page (Windows-1252: Latin-1 with typographic
// characters in 0x80-0x9F). Each line is taken as UTF-8 when it is valid UTF-8, else as
// Windows-1252, so a file mixing both still shows every line readably.
#include <string>
#include <string_view>

namespace pondix {

// Decodes line by line; line ends (CR, LF) are kept as they stand.
std::u32string DecodeFileText(std::string_view bytes);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view text);

} // namespace pondix
