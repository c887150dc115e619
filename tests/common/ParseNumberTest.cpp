/*
 * Runs tables of texts through parseNumber() and expects either the number or nullopt where the
 * text is not, from its first character to its last, a number within the range of the asked type.
 */
#include "common/ParseNumber.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

template <typename Number>
struct Case {
    const char* text;
    std::optional<Number> value;
};

// Callers have to name the type, as in expectAll<int>, because nested braces give the compiler
// nothing to deduce it from.
template <typename Number>
void expectAll(std::initializer_list<Case<Number>> cases) {
    for (const Case<Number>& c : cases) {
        // The quotes make blanks visible in a failure: without them "1 " would look like "1".
        SCOPED_TRACE(std::string("«") + c.text + "»");
        EXPECT_EQ(parseNumber<Number>(c.text), c.value);
    }
}

TEST(ParseNumber, IntegersTakeTheWholeTextWithinTheirRange) {
    // Stricter than strtol(), which skips leading blanks and takes a plus sign. Leading zeros do
    // not mean octal.
    expectAll<int>({
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},  // one past the largest
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
    });
    // "-1" is refused; strtoul() would wrap it to the largest value.
    expectAll<unsigned>(
        {{"4294967295", 4294967295u}, {"4294967296", std::nullopt}, {"-1", std::nullopt}});
    expectAll<std::int64_t>({{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                             {"9223372036854775808", std::nullopt}});
}

TEST(ParseNumber, FloatingNumbersTakeTheWholeTextToo) {
    // A number too large for a double gives nullopt and not infinity, though the word "inf" is
    // accepted below.
    expectAll<double>({
        {"12.5", 12.5},
        {"-0.25", -0.25},
        {"1e2", 100.0},
        {"100", 100.0},
        {"1e400", std::nullopt},  // beyond a double
        {"", std::nullopt},
        {".", std::nullopt},
        {"5%", std::nullopt},
        {"1,5", std::nullopt},
        {" 5", std::nullopt},
    });
    // Taken as numbers: a caller that needs a finite one says so.
    EXPECT_TRUE(std::isinf(*parseNumber<double>("inf")));
    // NaN is not equal to itself, so it cannot stand in the table, which compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(*parseNumber<double>("nan")));
}

}  // namespace
