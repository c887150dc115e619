#pragma once

#include <cmath>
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

// A median of an even count may fall halfway between two scores. Beyond the int64 range a
// double is always whole, and is written whole too.
inline std::string medianText(double value) {
    return fixed(value, value == std::trunc(value) ? 0 : 1);
}
