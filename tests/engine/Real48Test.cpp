/*
 * Checks that a value-initialized Real48 converts to exactly 0.0L.
 */
#include <gtest/gtest.h>
#include "Real48.h"
TEST(Real48, Placeholder) { Real48 r{}; EXPECT_EQ(real48ToExtended(r), 0.0L); }
