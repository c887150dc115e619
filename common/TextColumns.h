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
