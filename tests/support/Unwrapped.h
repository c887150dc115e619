#pragma once

#include <string>

// The console's text with the lines it wrapped joined again: a later line of a wrapped one
// begins with two blanks, which stand for the blank it was broken at.
inline std::string unwrapped(const std::string& text) {
    std::string joined;
    std::size_t from = 0;
    for (auto at = text.find("\n  "); at != std::string::npos; at = text.find("\n  ", from)) {
        joined.append(text, from, at - from);
        joined += ' ';
        from = at + 3;
    }
    return joined.append(text, from);
}
