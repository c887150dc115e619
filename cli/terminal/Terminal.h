#pragma once

#include <cstddef>
#include <string_view>

// What the console's output can show.

// The widest output the console fits its text to; a wider terminal or $COLUMNS counts as this.
inline constexpr std::size_t kWidestTerminal = 1000;

// The width of the terminal on fd, else $COLUMNS, else 80; at most kWidestTerminal.
std::size_t terminalColumns(int fd);

// The character set the console's texts are written in: the locale's where it has Cyrillic
// letters (Windows-1251, KOI8-R, ISO-8859-5), UTF-8 otherwise.
std::string_view outputCharset();

// Whether that character set has the block characters (U+2588 and its eighths) of a bar.
bool outputHasBlocks();
