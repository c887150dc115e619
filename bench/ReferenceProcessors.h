#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The processors a result is compared with, and their scores as measured by this benchmark.
struct ReferenceProcessor {
    std::string_view name;
    std::int64_t integerScore, doubleScore, real48Score;

    // In the kernels' order: integer, double, 48-bit.
    constexpr std::array<std::int64_t, 3> scores() const {
        return {integerScore, doubleScore, real48Score};
    }
};

inline constexpr std::array<ReferenceProcessor, 4> kReferenceProcessors{{
    {"AMD K6-2 450", 654, 336, 67},
    {"Intel Pentium4 1800", 1714, 1333, 163},
    {"AMD Athlon-XP 1700(1477)", 1920, 2065, 284},
    {"Intel Pentium4 3000 HT", 2978, 2313, 196},
}};
