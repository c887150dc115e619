#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/PrintableText.h"
#include "common/TextColumns.h"

// The widest that a line shows a text it read (a host name, a CPU model, a version); a table
// may narrow it further.
inline constexpr std::size_t kWidestShownText = 64;

// What the console shows of a text that came from a file or another machine: its control
// characters and malformed bytes as "?", and, beyond widest characters, cut with "…", so that
// nothing read can steer the terminal, forge a line or widen every row of a table.
inline std::string shownText(std::string_view text, std::size_t widest = kWidestShownText) {
    return shorten(printableText(text), widest);
}
