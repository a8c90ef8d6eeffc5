#pragma once
// Set-up files are 8-bit text in the code page of the instruments (instrument/code_page_codec.h):
// the listing and the viewer decode every byte of a file with it, line ends (CR, LF) as they
// stand.
#include <string>
#include <string_view>

namespace pondix {

std::u32string DecodeFileText(std::string_view bytes);
// A text of the program (UTF-8, as the string table's) as characters; a malformed sequence gives
// U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

} // namespace pondix
