/*
 * Checks the conversion between long double and the six-byte Real48 in both directions, against
 * literal bytes and against bytes worked out from the value's mathematical form. The helpers turn
 * a Real48 into a std::array and back, since gtest can compare and print an array by value. The
 * cases cover rounding at half of the last place, underflow to zero, the overflow exception and
 * exact round trips. The fixture calls setFloatingEnvironment before each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "bench/FloatingEnvironment.h"
#include "bench/Real48.h"

namespace {

using Bytes = std::array<std::uint8_t, 6>;

Bytes bytesOf(const Real48& r) {
    Bytes b;
    std::copy(std::begin(r.bytes), std::end(r.bytes), b.begin());
    return b;
}

Real48 fromBytes(const Bytes& b) {
    Real48 r;
    std::copy(b.begin(), b.end(), r.bytes);
    return r;
}

Bytes store(long double v) {
    Real48 r{};
    extendedToReal48(v, r);
    return bytesOf(r);
}

// The expected bytes of a value with at most 40 significant bits, derived from its
// mathematical form v = f * 2^e with 0.5 <= f < 1 rather than from the bit recipe:
// E = e + 128, and the 39 fraction bits are f * 2^40 less the implicit leading one.
Bytes expectedBytes(long double v) {
    int e = 0;
    const long double f = std::frexp(std::fabs(v), &e);
    // v must not be zero: frexp would give f = 0 and the subtraction below would wrap around. For
    // -10000000, e is 24 and f * 2^40 is 0x9896800000; less 2^39 that leaves 0x1896800000.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(f, 40));
    const std::uint64_t fraction = significand - (std::uint64_t{1} << 39);
    Bytes b{};
    // e may run from -127 to 127, which gives 1 to 255; 1.0 is 0.5 * 2^1 and so gets 129, 0x81.
    b[0] = static_cast<std::uint8_t>(e + 128);
    // Lowest byte first. The fraction is below 2^39, so the top bit of b[5] stays clear for the
    // sign: 0x18 becomes 0x98 for -10000000.
    for (int i = 1; i < 6; ++i) b[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    if (std::signbit(v)) b[5] |= 0x80;
    return b;
}

class Real48Test : public ::testing::Test {
protected:
    void SetUp() override { setFloatingEnvironment(); }
};

struct StoreCase {
    const char* name;
    long double value;
    Bytes bytes;
};

const long double kTiny = std::ldexp(1.0L, -128);  // the smallest magnitude there is
const long double kHuge = std::ldexp(1.0L, 127);   // the first magnitude too large

TEST_F(Real48Test, StoresValuesAsTheFormatDefinesThem) {
    // Near 1.0 the last place is 2^-39, so 1 + 2^-40 is a tie and goes up to 0x01. Just under
    // 2^-128 the last place is 2^-168, so 2^-128 - 2^-169 is a tie that reaches the smallest
    // value, while the next long double towards zero is stored as zero.
    const StoreCase cases[] = {
        {"minus one", -1.0L, {0x81, 0, 0, 0, 0, 0x80}},
        {"one", 1.0L, {0x81, 0, 0, 0, 0, 0}},
        {"minus ten million", -10000000.0L, {0x98, 0x00, 0x00, 0x80, 0x96, 0x98}},
        {"largest exponent", 1.5L * std::ldexp(1.0L, 126), {0xff, 0, 0, 0, 0, 0x40}},
        {"zero", 0.0L, {0, 0, 0, 0, 0, 0}},
        {"negative zero", -0.0L, {0, 0, 0, 0, 0, 0}},
        {"extended denormal", std::numeric_limits<long double>::denorm_min(), {0, 0, 0, 0, 0, 0}},
        {"just below the rounding edge of the smallest",
         std::nextafter(kTiny * (1.0L - std::ldexp(1.0L, -41)), 0.0L),
         {0, 0, 0, 0, 0, 0}},
        {"rounding edge of the smallest rounds up",
         kTiny * (1.0L - std::ldexp(1.0L, -41)),
         {0x01, 0, 0, 0, 0, 0}},
        {"negative below the smallest becomes plus zero", -kTiny / 4, {0, 0, 0, 0, 0, 0}},
        {"smallest", kTiny, {0x01, 0, 0, 0, 0, 0}},
        {"largest short of overflow",
         std::nextafter(kHuge * (1.0L - std::ldexp(1.0L, -41)), 0.0L),
         {0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"half of the last place rounds away from zero",
         1.0L + std::ldexp(1.0L, -40),
         {0x81, 0x01, 0, 0, 0, 0}},
        {"below half of the last place rounds down",
         1.0L + std::ldexp(1.0L, -41),
         {0x81, 0, 0, 0, 0, 0}},
        {"negative half rounds away from zero",
         -(1.0L + std::ldexp(1.0L, -40)),
         {0x81, 0x01, 0, 0, 0, 0x80}},
        {"carry out of the significand raises the exponent",
         2.0L - std::ldexp(1.0L, -41),
         {0x82, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(store(c.value), c.bytes) << c.name;
}

TEST_F(Real48Test, TooLargeAndNonFiniteValuesOverflowAndWriteNothing) {
    const long double cases[] = {
        kHuge,
        -kHuge,
        kHuge * (1.0L - std::ldexp(1.0L, -41)),  // rounds up to 2^127
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (long double value : cases) {
        // A recognisable pattern, so that a partial write before the throw would show.
        Real48 r = fromBytes({1, 2, 3, 4, 5, 6});
        try {
            extendedToReal48(value, r);
            ADD_FAILURE() << "no overflow for " << value;
        } catch (const FloatingPointOverflow& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
        EXPECT_EQ(bytesOf(r), (Bytes{1, 2, 3, 4, 5, 6})) << value;
    }
}

TEST_F(Real48Test, ReadsBytesExactly) {
    const struct {
        Bytes bytes;
        long double value;
    } cases[] = {
        {{0x81, 0, 0, 0, 0, 0x80}, -1.0L},
        {{0x98, 0x00, 0x00, 0x80, 0x96, 0x98}, -10000000.0L},
        {{0, 0xff, 0xff, 0xff, 0xff, 0xff}, 0.0L},  // exponent 0 is zero, whatever follows
        {{0, 0, 0, 0, 0, 0x80}, 0.0L},
        {{0x01, 0, 0, 0, 0, 0}, kTiny},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}, kHuge * (1.0L - std::ldexp(1.0L, -40))},
        {{0x81, 0x01, 0, 0, 0, 0}, 1.0L + std::ldexp(1.0L, -39)},
    };
    for (const auto& c : cases) {
        const long double v = real48ToExtended(fromBytes(c.bytes));
        // Compared exactly, as a long double holds forty significant bits. The comparison takes -0
        // and +0 as equal, hence the separate sign check.
        EXPECT_EQ(v, c.value);
        EXPECT_FALSE(std::signbit(v) && v == 0) << "a zero reads as +0";
    }
}

TEST_F(Real48Test, EveryFortyBitValueRoundTripsExactly) {
    std::mt19937_64 random(48);
    // The significand below lies in [2^39, 2^40), so for a drawn x the magnitude of v lies in
    // [2^x, 2^(x+1)) and its exponent byte is x + 129: 1 to 255, the whole range of nonzero
    // values.
    std::uniform_int_distribution<int> exponents(-128, 126);
    for (int i = 0; i < 100000; ++i) {
        // The shift keeps 40 random bits; setting bit 39 normalises them, as the format's implicit
        // leading one demands.
        const std::uint64_t significand = (random() >> 24) | (std::uint64_t{1} << 39);
        long double v = std::ldexp(static_cast<long double>(significand), exponents(random) - 39);
        if (random() & 1) v = -v;
        const Bytes stored = store(v);
        ASSERT_EQ(stored, expectedBytes(v)) << v;
        ASSERT_EQ(real48ToExtended(fromBytes(stored)), v);
    }
}

TEST_F(Real48Test, TheBenchmarksIntegersAreExact) {
    // 2^40 - 1 is forty one-bits, so it fills the significand and leaves nothing to round.
    for (long double v : {-1.0L, -2.0L, -9999999.0L, -1250000000.0L, -(std::ldexp(1.0L, 40) - 1)}) {
        EXPECT_EQ(store(v), expectedBytes(v));
        EXPECT_EQ(real48ToExtended(fromBytes(store(v))), v);
    }
}

}  // namespace
