/*
 * Covers both ways to use the converter. convertAll() gives the whole text converted or nothing at
 * all. convert() makes one step: it appends what it could convert to the caller's string and
 * reports why it stopped, how many input bytes it used and how many characters it could only
 * replace. After an Incomplete stop the caller passes the unused bytes again, together with those
 * that follow.
 */
#include "common/Charset.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using Stop = CharsetConverter::Stop;

TEST(Charset, AnUnknownCharsetIsNoConverter) {
    const CharsetConverter converter("NO-SUCH-CHARSET", "UTF-8");
    EXPECT_FALSE(converter.ok());
    EXPECT_EQ(converter.openError(), EINVAL);
    EXPECT_TRUE(CharsetConverter("WINDOWS-1251", "UTF-8").ok());
}

TEST(Charset, AWholeTextIsConvertedOrNothing) {
    std::string many, manyConverted;  // more than one pass of the converter's buffer
    // Makes 10,000 bytes of input and 5,000 of output; the comma keeps both appends in the body of
    // the loop.
    for (int i = 0; i < 5000; ++i) many += "Ж", manyConverted += "\xC6";
    // An empty text converts to an empty string, which is a success and differs from nullopt.
    const struct {
        const char* name;
        const char* to;
        std::string text;
        std::optional<std::string> converted;
    } cases[] = {
        {"Cyrillic", "WINDOWS-1251", "Жж ok", "\xC6\xE6 ok"},
        {"nothing", "WINDOWS-1251", "", ""},
        {"longer than the buffer", "WINDOWS-1251", many, manyConverted},
        {"a character the set lacks", "WINDOWS-1251", "a中", std::nullopt},
        {"a byte that is no UTF-8", "WINDOWS-1251", "a\xFF", std::nullopt},
        {"cut inside a character", "WINDOWS-1251", "a\xD0", std::nullopt},
        {"transliterated", "WINDOWS-1251//TRANSLIT", "a中", "a?"},
        {"into UTF-8", "UTF-8", "\xC6", std::nullopt},  // not UTF-8 in the first place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetConverter converter(c.to, "UTF-8");
        ASSERT_TRUE(converter.ok());
        EXPECT_EQ(converter.convertAll(c.text), c.converted);
    }
}

TEST(Charset, AStepSaysWhereAndWhyItStopped) {
    // The used count is in bytes of input. "Ж\xD0" stops at 2, past the two bytes of "Ж" and
    // before the lone D0; "a中b" stops at 1, before the character that the set lacks. With
    // transliteration all 1 + 3 + 1 = 5 bytes are used, and the "?" counts as one irreversible
    // conversion.
    const struct {
        const char* to;
        std::string input;
        Stop stop;
        std::size_t used, irreversible;
        std::string out;
    } cases[] = {
        {"WINDOWS-1251", "Жж", Stop::Finished, 4, 0, "\xC6\xE6"},
        {"WINDOWS-1251", "Ж\xD0", Stop::Incomplete, 2, 0, "\xC6"},
        {"WINDOWS-1251", "Ж\xFFж", Stop::Invalid, 2, 0, "\xC6"},
        {"WINDOWS-1251", "a中b", Stop::Invalid, 1, 0, "a"},
        {"WINDOWS-1251//TRANSLIT", "a中b", Stop::Finished, 5, 1, "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        CharsetConverter converter(c.to, "UTF-8");
        std::string out;
        const CharsetConverter::Step step = converter.convert(c.input, out);
        EXPECT_EQ(step.stop, c.stop);
        EXPECT_EQ(step.used, c.used);
        EXPECT_EQ(step.irreversible, c.irreversible);
        EXPECT_EQ(out, c.out);
    }
}

TEST(Charset, ACharacterCutAtTheEndIsConvertedOnceItsRestComes) {
    CharsetConverter converter("WINDOWS-1251", "UTF-8");
    std::string out = "before ";
    ASSERT_EQ(converter.convert("a\xD0", out).stop, Stop::Incomplete);
    // The first call left D0 unused, so it comes again with its other half: D0 96 is "Ж", C6 in
    // the target set. The text already in out has to stay in front.
    EXPECT_EQ(converter.convert("\xD0\x96", out).stop, Stop::Finished);
    EXPECT_EQ(out, "before a\xC6");
}

}  // namespace
