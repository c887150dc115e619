#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The console's text tables. Cells are UTF-8 and counted in characters. A column is as wide
// as its longest cell, and never narrower than its minimum; its separator stands before it,
// except before the first column; the blanks at the end of a line are dropped, so an empty
// row is an empty line.
//
// A table that must fit a line narrows in two ways. The columns in `shortening` give up
// characters, in that order, each down to the minimum given with it, until the lines fit;
// their cut cells end in "…", or have it in their middle in a column cut there. Then the
// `wrapping` column takes what room the others leave, though never less than its narrowest:
// its text breaks into lines at the first of its separators that makes them fit, and the
// row's other cells stand beside the last of those lines. A text that breaks nowhere stays
// whole and pushes its row's other cells aside.
//
// Where the lines are still too wide once every column has given way, a table that names
// `breakBefore` sets each row out on two lines instead: the cells before that column on the
// first, the others on the second, led by that column's separator. Each of the two is fitted
// as above from the cells' full widths, so what the one line had to cut may stand whole.

enum class Align { Left, Right };

// Which characters a cut cell gives up: its last, or those of its middle.
enum class Cut { End, Middle };

struct TextColumn {
    Align align = Align::Left;
    std::size_t minimum = 0;
    std::string separator = "  ";
    Cut cut = Cut::End;
};

struct Shortening {
    std::size_t column, minimum;
};

struct Wrapping {
    std::size_t column;
    std::vector<std::string> separators;  // begin the next line, without their leading blank
    std::size_t narrowest;
};

inline constexpr std::size_t kAnyWidth = std::numeric_limits<std::size_t>::max();

struct TextTable {
    std::vector<TextColumn> columns{};
    std::vector<std::vector<std::string>> rows{};  // a short row leaves its last columns blank
    std::vector<Shortening> shortening{};
    std::optional<Wrapping> wrapping{};
    std::optional<std::size_t> breakBefore{};

    // How wide the column may be for the lines to fit lineWidth beside the other columns as
    // they are, and never less than narrowest.
    std::size_t room(std::size_t column, std::size_t lineWidth, std::size_t narrowest) const;

    // The lines, each ending in '\n', fitted to lineWidth characters where the table can be.
    std::string text(std::size_t lineWidth = kAnyWidth) const;
};

// Free text set out in lines of at most lineWidth characters, each ending in '\n': broken
// between words, never inside one, and never before a dash or a per cent sign; the later lines
// of a line begin with indent, after that line's own leading blanks. A word longer than the
// line stands whole on a line of its own. The text's own line breaks stay, an empty line
// included.
std::string wrappedText(std::string_view text, std::size_t lineWidth,
                        std::string_view indent = "  ");
