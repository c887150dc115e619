/*
 * Compares two treatments of doubtful text: printableText() shows both controls and malformed
 * UTF-8 as "?", while wellFormedUtf8() replaces the malformed bytes alone and lets controls
 * through.
 */
#include "common/PrintableText.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableText, ControlsAndMalformedBytesAreShownAsQuestionMarks) {
    // A malformed sequence gives one mark for each byte, so ED A0 80 gives three; C2 9B is
    // well-formed and gives one for its one character. D0 82 must stay although 82 lies between 80
    // and 9F, which a check of single bytes would get wrong. Some literals are split because a hex
    // escape would swallow the next "2" or "b", and the text with NUL has its length, 6, given
    // because it would otherwise end at the NUL.
    const struct {
        const char* name;
        std::string text, shown;
    } cases[] = {
        {"plain text stays", "Intel(R) Core(TM) i7", "Intel(R) Core(TM) i7"},
        {"Cyrillic stays", "Прогон 24.12.2026", "Прогон 24.12.2026"},
        {"a character beyond the BMP stays", "\xF0\x9F\x92\xBB", "\xF0\x9F\x92\xBB"},
        {"the screen is not cleared", "\033[2J", "?[2J"},
        {"the terminal is not retitled", "\033]0;owned\a", "?]0;owned?"},
        {"no line is forged", "host\r\nB: forged", "host??B: forged"},
        {"NUL, TAB and DEL", std::string("a\0b\tc\x7f", 6), "a?b?c?"},
        // U+009B is the one-character CSI; U+0402 is what Windows-1251 writes as the byte 0x80.
        {"C1 judged on the character",
         "\xC2\x9B"
         "2J \xC2\x85",
         "?2J ?"},
        {"Windows-1251's 0x80 to 0x9F as letters", "\xD0\x82\xD0\x83", "\xD0\x82\xD0\x83"},
        {"a raw byte that is no UTF-8",
         "a\x9b"
         "b\xff",
         "a?b?"},
        {"an overlong form", "\xC0\xAF", "??"},
        {"a surrogate", "\xED\xA0\x80", "???"},
        {"a character cut short", "x\xE2\x82", "x??"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.name;
}

TEST(WellFormedUtf8, MalformedBytesBecomeReplacementCharactersAndControlsStay) {
    // U+FFFD in UTF-8. A character cut after two bytes gives two of them, one for each byte.
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string text, written;
    } cases[] = {
        {"well-formed text stays", "Процессор \xF0\x9F\x92\xBB", "Процессор \xF0\x9F\x92\xBB"},
        {"controls stay for the format to escape", "\033[2J\r\n\xC2\x9B", "\033[2J\r\n\xC2\x9B"},
        {"a raw byte",
         "a\x9b"
         "b",
         "a" + replacement + "b"},
        {"a character cut short", "x\xE2\x82", "x" + replacement + replacement},
    };
    for (const auto& c : cases) EXPECT_EQ(wellFormedUtf8(c.text), c.written) << c.name;
}

}  // namespace
