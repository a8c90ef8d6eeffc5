/*
 * Converts between UTF-8 program text and 32-bit characters; file bytes pass through the
 * instruments' code page into UTF-8 first.
 */
#include "files/file_text_decoding.h"

#include "instrument/code_page_codec.h"

#include <cstddef>

namespace pondix {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += NextUtf8Character(text, i);
    return out;
}

std::u32string DecodeFileText(std::string_view bytes) {
    return DecodeUtf8(FromCodePage(bytes));
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        AppendUtf8(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c, out);
    return out;
}

} // namespace pondix
