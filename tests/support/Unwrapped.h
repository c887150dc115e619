#pragma once

#include <string>

// The console's text with the lines it wrapped joined again: a later line of a wrapped one
// begins with two blanks, which stand for the blank it was broken at.
inline std::string unwrapped(std::string text) {
    for (auto at = text.find("\n  "); at != std::string::npos; at = text.find("\n  ", at))
        text.replace(at, 3, " ");
    return text;
}
