#include "files/file_text_decoding.h"

#include <array>
#include <cstdint>

namespace pondix {
namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their Latin-1 (control) value.
constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at bytes[i]; false for a malformed one.
bool NextUtf8(std::string_view bytes, std::size_t& i, char32_t& out) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1FU;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0FU;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07U;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(length) > bytes.size())
        return false;
    for (int k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0U) != 0x80U)
            return false;
        value = (value << 6) | (c & 0x3FU);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    out = value;
    i += static_cast<std::size_t>(length);
    return true;
}

void AppendLine(std::string_view line, std::u32string& out) {
    if (IsValidUtf8(line)) {
        std::size_t i = 0;
        char32_t c = 0;
        while (i < line.size() && NextUtf8(line, i, c))
            out += c;
        return;
    }
    for (const char byte : line) {
        const auto b = static_cast<unsigned char>(byte);
        out += (b >= 0x80 && b < 0xA0) ? kWindows1252High[b - 0x80U] : static_cast<char32_t>(b);
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size())
        if (!NextUtf8(bytes, i, c))
            return false;
    return true;
}

std::u32string DecodeFileText(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::string_view line = bytes.substr(0, end);
        AppendLine(line, out);
        if (end == std::string_view::npos)
            break;
        out += static_cast<char32_t>(static_cast<unsigned char>(bytes[end]));
        bytes.remove_prefix(end + 1);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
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
    return out;
}

} // namespace pondix
