#include "bench/Score.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "bench/FloatingEnvironment.h"

std::int64_t score(long double count, long double elapsedSeconds) {
    std::feclearexcept(FE_ALL_EXCEPT);  // only this computation's errors count
    // The integer kernel's count times 6 is exact in the 64-bit significand, so forming it in
    // extended precision equals forming it as a 64-bit integer product.
    const long double operations = count * 6.0L;
    const long double value = (operations / 100000.0L) / (elapsedSeconds + 0.000000001L);
    const auto rounded =
        static_cast<std::int64_t>(std::llrintl(value));  // to nearest, ties to even
    raiseFloatingErrors();
    return rounded;
}

std::string scoreText(std::int64_t score) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15Lg", static_cast<long double>(score));
    return text;
}
