/*
 * Converts between the program's UTF-8 text and the one-byte code page. FromCodePage widens each
 * byte to a character and encodes it with AppendUtf8. ToCodePage walks the text with
 * NextUtf8Character and maps each character back through ByteOf. Both directions use kHighBlock
 * for 0x80-0x9F, so a byte read and written unchanged comes back as itself. ToCodePage keeps only
 * the first character it had to write as "?".
 */
#include "instrument/code_page_codec.h"

#include <array>
#include <cstddef>

namespace pondix {
namespace {

// The characters of 0x80-0x9F; 0xA0-0xFF are those of Latin-1 (U+00A0-U+00FF).
constexpr std::array<char32_t, 32> kHighBlock{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// The byte of a character, or -1 when the code page has none.
int ByteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t k = 0; k < kHighBlock.size(); ++k) {
        if (kHighBlock[k] == c)
            return static_cast<int>(0x80 + k);
    }
    return -1;
}

} // namespace

// Writes one to four bytes by the value's size; for example U+00E9 is below 0x800, so it becomes
// 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t NextUtf8Character(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    ++i;
    if (lead < 0x80)
        return lead;
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        value = lead & 0x1FU;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        value = lead & 0x0FU;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        value = lead & 0x07U;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // On any failure i stays just past the lead byte, so the caller resumes at the next byte; the
    // bytes C3 A9 instead give (3 << 6) | 0x29 = U+00E9 and move i by two.
    if (i + length > text.size())
        return kReplacement;
    for (std::size_t k = 0; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0U) != 0x80U)
            return kReplacement;
        value = (value << 6) | (c & 0x3FU);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    i += length;
    return value;
}

std::string FromCodePage(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        AppendUtf8(b >= 0x80 && b < 0xA0 ? kHighBlock[b - 0x80U] : static_cast<char32_t>(b), text);
    }
    return text;
}

CodePageBytes ToCodePage(std::string_view text) {
    CodePageBytes out;
    out.bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = NextUtf8Character(text, i);
        const int byte = c == kReplacement ? -1 : ByteOf(c);
        if (byte >= 0) {
            out.bytes += static_cast<char>(byte);
            continue;
        }
        out.bytes += '?';
        if (out.refused.empty()) {
            if (c == kReplacement)
                AppendUtf8(kReplacement, out.refused);
            else
                out.refused.assign(text.substr(start, i - start));
        }
    }
    return out;
}

} // namespace pondix
