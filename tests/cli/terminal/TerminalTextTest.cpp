/*
 * Feeds text and widths through the console helpers and compares the exact characters that come
 * out. Progress writes to a string stream with a made-up width, and its output is cut back into
 * single redraws; quoting and charset conversion are compared byte for byte. The terminal width is
 * asked of a descriptor that is no terminal, which leaves the COLUMNS variable or the default to
 * decide it. That last test changes the environment of the whole process and puts it back at its
 * end.
 */
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "cli/terminal/OutputCharset.h"
#include "cli/terminal/Progress.h"
#include "cli/terminal/Terminal.h"
#include "common/Quoted.h"

// What the console prints for a person: the progress line, quoted arguments, the character set.
namespace {

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "ж" is D0
// B6, and D0 alone counts. A size in bytes would make a Cyrillic line look far wider than it is.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The lines that each redraw leaves, split at the "clear the line" sequence.
std::vector<std::string> redraws(const std::string& output) {
    std::vector<std::string> lines;
    const std::string clear = "\r\033[K";
    for (auto at = output.find(clear); at != std::string::npos;) {
        const auto next = output.find(clear, at + clear.size());
        // After the last redraw next is npos; the count is then still enormous, and substr() cuts
        // it to the end of the output. Taking at = next afterwards ends the loop.
        lines.push_back(output.substr(at + clear.size(), next - at - clear.size()));
        at = next;
    }
    return lines;
}

TEST(Progress, TheBarLineFitsTheTerminalAtEveryWidth) {
    // At 80 and at 72 columns the line is the same 68 characters, as the bar stops at 30 cells.
    // With less room the bar shrinks first, then the leading words go, then the bar, and at one
    // column nothing is left.
    const struct {
        std::size_t columns;
        const char* full;  // the line at position 3
    } cases[] = {
        {80, "Пожалуйста подождите... k = 250 [##############################] 3/3"},
        {72, "Пожалуйста подождите... k = 250 [##############################] 3/3"},
        {60, "Пожалуйста подождите... k = 250 [#####################] 3/3"},
        {40, "k = 250 [#########################] 3/3"},
        {18, "k = 250 [###] 3/3"},
        {12, "3/3"},
        {1, ""},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        Progress progress(out, true, [&] { return c.columns; });
        progress.show(250);
        for (int position = 1; position <= 3; ++position) progress.setPosition(position);
        const std::vector<std::string> lines = redraws(out.str());
        // One redraw comes from show() and one from each of the three positions.
        ASSERT_EQ(lines.size(), 4u) << c.columns;
        // A line must be shorter than the terminal, not equal to it: at 18 columns the longest one
        // has 17 characters, so the last column stays free and the cursor does not wrap.
        for (const std::string& line : lines)
            EXPECT_LT(characters(line), std::max<std::size_t>(c.columns, 1)) << line;
        EXPECT_EQ(lines.back(), c.full) << c.columns;
    }
}

TEST(Quoted, ALongArgumentIsCutToSixtyCharactersAndControlsAreShown) {
    // Sixty letters of two bytes each, 120 bytes in all, must pass uncut, since the limit counts
    // characters. With one more, 59 letters stay and the ellipsis is the sixtieth character; the
    // cut falls at byte 118, between two letters.
    const std::string cyrillic60 = [] {
        std::string text;
        for (int i = 0; i < 60; ++i) text += "ж";
        return text;
    }();
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"--bogus", "«--bogus»"},
        {"", "«»"},
        {std::string(60, 'x'), "«" + std::string(60, 'x') + "»"},
        {std::string(61, 'x'), "«" + std::string(59, 'x') + "…»"},
        {std::string(100000, 'x'), "«" + std::string(59, 'x') + "…»"},
        {cyrillic60, "«" + cyrillic60 + "»"},
        {cyrillic60 + "ж", "«" + cyrillic60.substr(0, 59 * 2) + "…»"},
        {"a\nb\033[2J\x7f", "«a?b?[2J?»"},
        // Continuation bytes that no lead byte announced: each a character, shown as "?".
        {"--x" + std::string(100000, '\x80'), "«--x" + std::string(56, '?') + "…»"},
        {"ж\x80", "«ж?»"},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedArgument(c.text), c.quoted);
}

TEST(OutputCharset, TextIsConvertedEvenWhenACharacterArrivesInPieces) {
    // A byte that is no UTF-8 and a character that the target set lacks both come out as one "?",
    // and the text after them is still converted.
    const struct {
        const char* charset;
        std::string utf8, expected;
    } cases[] = {
        {"CP1251", "Тест — «ок»\n", "\xD2\xE5\xF1\xF2 \x97 \xAB\xEE\xEA\xBB\n"},
        {"KOI8-R", "Тест\n", "\xF4\xC5\xD3\xD4\n"},
        {"ISO-8859-5", "Тест\n", "\xC2\xD5\xE1\xE2\n"},
        {"CP1251", "bad \xFF byte, 年\n", "bad ? byte, ?\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream target;
        {
            // The block ends the stream and the buffer before target is read, so the comparison
            // also covers what their destruction writes.
            CharsetConvertingBuffer buffer(*target.rdbuf(), c.charset);
            std::ostream out(&buffer);
            // "Т" is D0 A2: the flush after D0 hands over half a letter, which has to be kept
            // until A2 arrives and not be shown as "?".
            for (char byte : c.utf8) out << byte << std::flush;  // split inside characters
        }
        EXPECT_EQ(target.str(), c.expected) << c.charset << ": " << c.utf8;
    }
}

TEST(TerminalColumns, COLUMNSIsTakenUpToTheWidestTerminal) {
    const int notATerminal = open("/dev/null", O_WRONLY);
    ASSERT_GE(notATerminal, 0);
    const char* saved = std::getenv("COLUMNS");
    // Copied, because the setenv() and unsetenv() calls below may change or free the text that
    // getenv() points to.
    const std::string before = saved != nullptr ? saved : "";
    // Widths above 1000 are cut to 1000, even 10000000000, which no 32-bit integer holds. The
    // longest number does not fit 64 bits either and counts as no number, so it gives 80, as do
    // zero, a word and an unset variable.
    const struct {
        const char* columns;  // nullptr: unset
        std::size_t width;
    } cases[] = {
        {"120", 120},
        {"1000", 1000},
        {"1001", 1000},
        {"10000000000", 1000},
        {"99999999999999999999999", 80},
        {"0", 80},
        {"wide", 80},
        {nullptr, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns != nullptr ? c.columns : "unset");
        if (c.columns != nullptr)
            setenv("COLUMNS", c.columns, 1);
        else
            unsetenv("COLUMNS");
        EXPECT_EQ(terminalColumns(notATerminal), c.width);
    }
    if (saved != nullptr)
        setenv("COLUMNS", before.c_str(), 1);
    else
        unsetenv("COLUMNS");
    close(notATerminal);
}

}  // namespace
