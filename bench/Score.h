#pragma once

#include <cstdint>
#include <string>

// A score is in units of 100,000 operations a second; each step of a kernel counts as six
// operations (comparison, addition, multiplication, division, subtraction, assignment).
// count is the magnitude of the kernel's final counter. The 1e-9 keeps a kernel that ended
// within the clock's resolution from dividing by zero. Rounds half to even; throws the
// floating errors the arithmetic raised.
std::int64_t score(long double count, long double elapsedSeconds);

// The caption text of a score: general format, 15 significant digits.
std::string scoreText(std::int64_t score);
