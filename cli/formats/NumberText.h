#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "result/Statistics.h"

// Numbers and headings as the console's tables and lines show them.

inline std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A median of an even count may fall halfway between two scores.
inline std::string medianText(double value) {
    return fixed(value, isWhole(value) ? 0 : 1);
}
