#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

// A record's text in Windows-1251 for a fixture, written apart from the program's iconv so that
// a fault in the conversion cannot agree with itself: the code page puts А..я (U+0410..U+044F)
// at C0..FF and keeps ASCII, which is every character a record has.
inline std::string cp1251(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c >= 0x410 && c <= 0x44f)
            out += static_cast<char>(0xc0 + (c - 0x410));
        else
            ADD_FAILURE() << "no Windows-1251 form in this test for U+" << std::hex << unsigned(c);
    }
    return out;
}
