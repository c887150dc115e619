#pragma once

#include <cstdint>
#include <cstring>

#include "bench/FloatingPointError.h"

// The 6-byte real: byte 0 the exponent (bias 129, 0 means zero), bytes 1..5 a 39-bit fraction
// with its most significant bit just below the sign in bit 7 of byte 5. Its significand of 40
// bits holds every integer below 2^40 exactly.
struct Real48 {
    std::uint8_t bytes[6];
};

namespace real48_detail {

// The x87 exponent bias minus the Real48 bias.
constexpr int kExponentShift = 16383 - 129;

// Both conversions are short integer code over the 10-byte x87 image: the floating unit only
// loads or stores that image. They live in the header so that the 48-bit kernel can inline
// every one of its seven conversions a step instead of paying for a call each time.

[[noreturn]] void throwOverflow();

inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace real48_detail

// Exact.
inline long double real48ToExtended(const Real48& r) {
    using namespace real48_detail;
    const std::uint16_t low = load16(r.bytes);  // exponent, then the lowest fraction byte
    const std::uint32_t high = load32(r.bytes + 2);
    const std::uint32_t exponent = low & 0xffu;
    if (exponent == 0) return 0.0L;

    const std::uint64_t significand =
        (std::uint64_t{high | 0x80000000u} << 32) | (std::uint64_t{low & 0xff00u} << 16);
    const auto signAndExponent =
        static_cast<std::uint16_t>(((high >> 16) & 0x8000u) | (exponent + kExponentShift));

    unsigned char image[10];
    std::memcpy(image, &significand, 8);
    std::memcpy(image + 8, &signAndExponent, 2);
    long double v;
    std::memcpy(&v, image, 10);
    return v;
}

// Rounds to 40 significant bits, halves away from zero, before the range tests. Too small a
// magnitude, zero and denormals become six zero bytes; too large a magnitude, infinities and
// NaNs throw FloatingPointOverflow and leave r as it was.
inline void extendedToReal48(long double v, Real48& r) {
    using namespace real48_detail;
    unsigned char image[16];
    std::memcpy(image, &v, 10);
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, image, 8);
    std::memcpy(&signAndExponent, image + 8, 2);

    // Adding 2^23 adds the highest dropped bit into the lowest kept one; its carry out of the
    // significand raises the exponent and leaves the significand zero, the rounded value.
    const bool carry = __builtin_add_overflow(significand, std::uint64_t{1} << 23, &significand);
    const int exponent = (signAndExponent & 0x7fff) + int{carry} - kExponentShift;
    if (exponent <= 0) {
        std::memset(r.bytes, 0, sizeof r.bytes);
        return;
    }
    if (exponent > 255) throwOverflow();

    const auto high = static_cast<std::uint32_t>(((significand >> 32) & 0x7fffffffu) |
                                                 (std::uint32_t{signAndExponent & 0x8000u} << 16));
    const auto low = static_cast<std::uint16_t>(static_cast<unsigned>(exponent) |
                                                ((significand >> 16) & 0xff00u));
    std::memcpy(r.bytes, &low, 2);
    std::memcpy(r.bytes + 2, &high, 4);
}
