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

// The first width characters of a UTF-8 text, the last of them an ellipsis when cut.
inline std::string shorten(std::string_view text, std::size_t width) {
    if (characters(text) <= width) return std::string(text);
    if (width == 0) return {};
    std::size_t kept = 0, at = 0;
    while (at < text.size() && kept < width - 1) {
        ++at;
        while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
        ++kept;
    }
    return std::string(text.substr(0, at)) + "…";
}
