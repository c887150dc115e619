#include <gtest/gtest.h>

#include "tests/support/OwnHome.h"

// The main of every test program but the window's: GoogleTest's, in a home of the program's
// own.
int main(int argc, char** argv) {
    const OwnHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
