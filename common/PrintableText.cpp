#include "common/PrintableText.h"

#include <cstddef>
#include <cstdint>

namespace {

// The length of the well-formed UTF-8 character at text[at] and its code point, or 0 where the
// bytes there form none: an overlong form, a surrogate or a code point past U+10FFFF included.
std::size_t decode(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isControl(std::uint32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

// The text with each malformed byte, and each character that `replaced` picks, given as
// `replacement`.
template <typename Replaced>
std::string replacing(std::string_view utf8, std::string_view replacement, Replaced replaced) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        std::uint32_t code = 0;
        const std::size_t length = decode(utf8, at, code);
        if (length == 0 || replaced(code)) {
            shown += replacement;
            at += length == 0 ? 1 : length;
            continue;
        }
        shown.append(utf8, at, length);
        at += length;
    }
    return shown;
}

}  // namespace

std::string printableText(std::string_view utf8) {
    return replacing(utf8, "?", isControl);
}

std::string wellFormedUtf8(std::string_view text) {
    return replacing(text, "\xEF\xBF\xBD" /* U+FFFD */, [](std::uint32_t) { return false; });
}
