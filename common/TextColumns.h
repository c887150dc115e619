#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Columns of the console's tables are counted in characters, and the texts are UTF-8.
inline std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

inline std::string padRight(std::string_view text, std::size_t width) {
    const std::size_t length = characters(text);
    return std::string(text) + std::string(width > length ? width - length : 0, ' ');
}

inline std::string padLeft(std::string_view text, std::size_t width) {
    const std::size_t length = characters(text);
    return std::string(width > length ? width - length : 0, ' ') + std::string(text);
}

// Where the count'th character of a UTF-8 text begins, or its end when it is shorter.
inline std::size_t characterAt(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t kept = 0; at < text.size() && kept < count; ++kept) {
        ++at;
        while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
    }
    return at;
}

// The first width characters of a UTF-8 text, the last of them an ellipsis when cut.
inline std::string shorten(std::string_view text, std::size_t width) {
    if (characters(text) <= width) return std::string(text);
    if (width == 0) return {};
    return std::string(text.substr(0, characterAt(text, width - 1))) + "…";
}

// A UTF-8 text of at most width characters with an ellipsis in place of its middle when cut:
// names such as "build-01" and "build-02" differ at their ends. The end keeps the larger half.
inline std::string shortenMiddle(std::string_view text, std::size_t width) {
    const std::size_t length = characters(text);
    if (length <= width) return std::string(text);
    if (width == 0) return {};
    const std::size_t head = (width - 1) / 2, tail = width - 1 - head;
    return std::string(text.substr(0, characterAt(text, head))) + "…" +
           std::string(text.substr(characterAt(text, length - tail)));
}
