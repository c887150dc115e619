/*
 * Checks how text is laid out for a terminal: tables with aligned, wrapped, shortened or split
 * columns, paragraphs wrapped at blanks, and single cells cut to a width. The tests compare whole
 * outputs with the expected text, blanks and line ends included, so a changed separator or a blank
 * left at a line's end shows at once. Many cases hold Cyrillic text, whose letters take two bytes
 * each in UTF-8, so counting bytes instead of characters breaks them. The cases share no state
 * beyond the two plain columns that most of the tables are built from.
 */
#include "common/TextTable.h"

#include <gtest/gtest.h>

#include "common/TextColumns.h"

namespace {

// Neither a minimum width nor a separator is given: in the expected texts below such a column is
// as wide as its longest cell and stands two blanks after the one before it.
const TextColumn kLeft{Align::Left};
const TextColumn kRight{Align::Right};

struct Case {
    // Printed when the case fails; it states the rule that the case checks.
    const char* name;
    // Wrapping, shortening and breakBefore are set just in the cases that are about them.
    // Designated initializers must keep the order in which TextTable declares its fields.
    TextTable table;
    // In characters, not bytes. The cases with kAnyWidth neither wrap nor shorten, so their
    // expected text does not hang on a limit.
    std::size_t lineWidth;
    const char* expected;
};

// The shortening cases start from a line of 8+2+8+2+2 = 22. At 19 column 1 gives up three and is 5
// wide; at 15 it gives four, down to its minimum of 4, and column 0 the other three. With {1, 6},
// {0, 6}, {1, 3} the line ends at 15 though 14 was asked for, since minimums win. With
// breakBefore, 6+2+6+2+5+2+4 = 27 fits 27 but not 24, so there the rows split, and their first
// half, 8+2+13 = 23, needs no cut.
const Case kCases[] = {
    {"left and right alignment, each column after its own separator",
     {.columns = {kLeft, kRight, {Align::Right, 0, " "}},
      .rows = {{"a", "1", "x"}, {"long", "100", "yy"}}},
     kAnyWidth,
     "a       1  x\n"
     "long  100 yy\n"},
    {"a longer cell widens its column past the minimum; blanks at the end are dropped, a short "
     "row's and an empty row's alike",
     {.columns = {{Align::Left, 6}, {Align::Right, 4}, kLeft},
      .rows = {{"ab", "1", "end"}, {"abcdefgh", "12345"}, {}}},
     kAnyWidth,
     "ab            1  end\n"
     "abcdefgh  12345\n"
     "\n"},
    {"Cyrillic is counted in characters, under a minimum and aligned to either side",
     {.columns = {{Align::Left, 14}, {Align::Right, 10, ""}, kRight},
      .rows = {{"ЦП", "32 бита", "Узел"}, {"Эффективность", "0.50", "b"}}},
     kAnyWidth,
     "ЦП               32 бита  Узел\n"
     "Эффективность       0.50     b\n"},
    {"a wrapped text breaks at its first separator, its cells beside its last line",
     {.columns = {kLeft, kRight},
      .rows = {{"", "N"}, {"Alpha beta (gamma)", "12"}, {"Short", "3"}},
      .wrapping = Wrapping{0, {" (", " "}, 6}},
     16,
     "               N\n"
     "Alpha beta\n"
     "(gamma)       12\n"
     "Short          3\n"},
    {"where a parenthesis is too long for the line, at the next separator; never narrower than the "
     "narrowest",
     {.columns = {kLeft, kRight},
      .rows = {{"FPU (вычисления с плавающей точкой) (64 бита):", "4000"}},
      .wrapping = Wrapping{0, {" (", " "}, 20}},
     10,
     "FPU (вычисления с\n"
     "плавающей точкой)\n"
     "(64 бита):            4000\n"},
    {"a text that breaks nowhere stays whole and pushes its row's cells",
     {.columns = {kLeft, kRight},
      .rows = {{"Неразрывная-метка", "1"}, {"a", "22"}},
      .wrapping = Wrapping{0, {" (", " "}, 8}},
     12,
     "Неразрывная-метка   1\n"
     "a         22\n"},
    {"a wrapped column after another leaves that one blank on its earlier lines",
     {.columns = {kRight, kLeft},
      .rows = {{"1", "aaa bbb ccc"}},
      .wrapping = Wrapping{1, {" "}, 4}},
     10,
     "   aaa bbb\n"
     "1  ccc\n"},
    {"a table that fits is not shortened",
     {.columns = {kLeft, kLeft, kLeft},
      .rows = {{"aaaaaaaa", "bbbbbbbb", "cc"}},
      .shortening = {{1, 4}, {0, 5}}},
     22,
     "aaaaaaaa  bbbbbbbb  cc\n"},
    {"the first column in the order gives up only what the line needs",
     {.columns = {kLeft, kLeft, kLeft},
      .rows = {{"aaaaaaaa", "bbbbbbbb", "cc"}},
      .shortening = {{1, 4}, {0, 5}}},
     19,
     "aaaaaaaa  bbbb…  cc\n"},
    {"the next gives way once the first is down to its minimum; shorter cells stay whole",
     {.columns = {kLeft, kLeft, kLeft},
      .rows = {{"aaaaaaaa", "bbbbbbbb", "cc"}, {"a", "b", "c"}},
      .shortening = {{1, 4}, {0, 5}}},
     15,
     "aaaa…  bbb…  cc\n"
     "a      b     c\n"},
    {"at their minimums the columns give no more, though the lines are wider",
     {.columns = {kLeft, kLeft, kLeft},
      .rows = {{"aaaaaaaa", "bbbbbbbb", "cc"}},
      .shortening = {{1, 4}, {0, 5}}},
     10,
     "aaaa…  bbb…  cc\n"},
    {"a column named again gives way again, down to its second minimum",
     {.columns = {kLeft, kLeft, kLeft},
      .rows = {{"aaaaaaaa", "bbbbbbbb", "cc"}},
      .shortening = {{1, 6}, {0, 6}, {1, 3}}},
     14,
     "aaaaa…  bb…  cc\n"},
    {"Cyrillic is cut by characters, and a column not named keeps its width",
     {.columns = {kLeft, kRight}, .rows = {{"Предупреждения", "12920.5"}}, .shortening = {{0, 5}}},
     14,
     "Пред…  12920.5\n"},
    {"a column cut in its middle keeps both ends, the last the larger half",
     {.columns = {{Align::Left, 0, "  ", Cut::Middle}, kRight},
      .rows = {{"build-01", "1"}, {"build-02", "2"}, {"web-1", "3"}},
      .shortening = {{0, 6}}},
     9,
     "bu…-01  1\n"
     "bu…-02  2\n"
     "web-1   3\n"},
    {"a table that fits once shortened keeps its rows on one line each",
     {.columns = {kLeft, kLeft, kRight, kRight},
      .rows = {{"Узел", "ЦП", "A", "B"}, {"build-01", "AMD EPYC 7B13", "12024", "4498"}},
      .shortening = {{1, 6}, {0, 6}},
      .breakBefore = 2},
     27,
     "Узел    ЦП          A     B\n"
     "build…  AMD E…  12024  4498\n"},
    {"one that does not puts each row on two lines, the second led by its first separator, and "
     "fits each from the cells' full widths",
     {.columns = {kLeft, kLeft, kRight, kRight},
      .rows = {{"Узел", "ЦП", "A", "B"}, {"build-01", "AMD EPYC 7B13", "12024", "4498"}},
      .shortening = {{1, 6}, {0, 6}},
      .breakBefore = 2},
     24,
     "Узел      ЦП\n"
     "      A     B\n"
     "build-01  AMD EPYC 7B13\n"
     "  12024  4498\n"},
    {"and shortens a line of the two that is still too wide",
     {.columns = {kLeft, kLeft, kRight, kRight},
      .rows = {{"Узел", "ЦП", "A", "B"}, {"build-01", "AMD EPYC 7B13", "12024", "4498"}},
      .shortening = {{1, 6}, {0, 6}},
      .breakBefore = 2},
     14,
     "Узел    ЦП\n"
     "      A     B\n"
     "build…  AMD E…\n"
     "  12024  4498\n"},
};

TEST(TextTable, SetsOutItsCells) {
    // EXPECT_EQ, not ASSERT_EQ, so that one failing case does not hide those after it.
    for (const Case& c : kCases) EXPECT_EQ(c.table.text(c.lineWidth), c.expected) << c.name;
}

TEST(TextTable, RoomIsWhatTheOtherColumnsLeaveButNoLessThanTheNarrowest) {
    // The columns are 0, 3 and 1 wide, with two blanks before the second and one before the third.
    const TextTable table{.columns = {kLeft, kRight, {Align::Right, 0, " "}},
                          .rows = {{"", "123", "4"}}};
    // 20 less 2+3 and 1+1.
    EXPECT_EQ(table.room(0, 20, 4), 13u);
    // 8 less the same 7 leaves 1, which is under the narrowest.
    EXPECT_EQ(table.room(0, 8, 4), 4u);
    EXPECT_EQ(table.room(0, 3, 4), 4u);  // the others alone are wider than the line
    // A column's own separator is taken off too: 20 - 0 - 2 - (1+1) = 16.
    EXPECT_EQ(table.room(1, 20, 0), 16u);
}

TEST(WrappedText, BreaksBetweenWordsAndIndentsTheLaterLines) {
    // At width 12 "доля 93.4 %" is 11 long and would fit, but the dash belongs to it and makes 13,
    // so the break comes before 93.4. After three leading blanks the later lines begin with those
    // three and the indent of two, and "build-01," then fills the 14 exactly.
    const struct {
        const char* name;
        const char* text;
        std::size_t width;
        const char* expected;
    } cases[] = {
        {"a text that fits is one line", "aaa bbb", 7, "aaa bbb\n"},
        {"a line of exactly the width stays whole; the rest goes on, indented", "aaa bbb cc", 7,
         "aaa bbb\n  cc\n"},
        {"the indent counts toward the later lines' width", "aaa bbb ccc ddd", 7,
         "aaa bbb\n  ccc\n  ddd\n"},
        {"a word longer than the line stands whole on its own line, between the others",
         "ab Неразрывная-метка cd ef", 8, "ab\n  Неразрывная-метка\n  cd ef\n"},
        {"Cyrillic is counted in characters, not bytes", "Внимание: тест ждал в очереди", 16,
         "Внимание: тест\n  ждал в очереди\n"},
        {"a dash and a per cent sign stay with the word before them", "доля 93.4 % — разогрев", 12,
         "доля\n  93.4 % —\n  разогрев\n"},
        {"the text's own lines wrap each by itself, an empty one kept", "aa bb cc\n\ndd", 5,
         "aa bb\n  cc\n\ndd\n"},
        {"a line's leading blanks lead its later lines too", "   узел build-01, 2026", 14,
         "   узел\n     build-01,\n     2026\n"},
        {"no text, no lines", "", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wrappedText(c.text, c.width), c.expected) << c.name;
    // The third argument takes the place of the default indent of two blanks; the first line goes
    // without it.
    EXPECT_EQ(wrappedText("aaa bbb ccc", 7, "> "), "aaa bbb\n> ccc\n");
}

TEST(TextColumns, ShortenCutsByCharactersAndEndsInAnEllipsis) {
    // The ellipsis is one of the width's characters: at 8, seven of "Intel(R) Xeon" stay and it is
    // the eighth. A text of just the width stays whole, as the eight letters of "Вариация" do in
    // their 16 bytes.
    const struct {
        const char* text;
        std::size_t width;
        const char* expected;
    } cases[] = {
        {"Intel", 5, "Intel"},       {"Intel", 9, "Intel"}, {"Intel(R) Xeon", 8, "Intel(R…"},
        {"Intel", 1, "…"},           {"Intel", 0, ""},      {"Медиана", 6, "Медиа…"},
        {"Вариация", 8, "Вариация"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shorten(c.text, c.width), c.expected) << c.text << ' ' << c.width;
}

TEST(TextColumns, ShortenMiddleKeepsBothEndsOfTheText) {
    // One character of the width goes to the ellipsis and the odd one of the rest to the end: at 6
    // two and three stay, at 4 one and two, at 2 none and one.
    const struct {
        const char* text;
        std::size_t width;
        const char* expected;
    } cases[] = {
        {"build-01", 8, "build-01"}, {"build-01", 6, "bu…-01"}, {"build-01", 2, "…1"},
        {"build-01", 1, "…"},        {"build-01", 0, ""},       {"Медиана", 4, "М…на"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortenMiddle(c.text, c.width), c.expected) << c.text << ' ' << c.width;
}

}  // namespace
