/*
 * Follows descriptor numbers through moves, the end of a scope and a release, asking the system
 * whether they are still open.
 */
#include "common/FileDescriptor.h"

#include <fcntl.h>

#include <gtest/gtest.h>

namespace {

// F_GETFD changes nothing and fails for a number that is not open.
bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, IsClosedWithItsLastOwnerAndNotBefore) {
    int number = -1;
    {
        FileDescriptor first(open("/", O_RDONLY | O_DIRECTORY));
        number = first.get();
        ASSERT_TRUE(first.valid());
        FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.valid());
        first = std::move(second);
        EXPECT_EQ(first.get(), number);
        EXPECT_TRUE(isOpen(number));
    }
    EXPECT_FALSE(isOpen(number));

    FileDescriptor released(open("/", O_RDONLY | O_DIRECTORY));
    number = released.release();
    // After release() the object owns nothing, so reset() must not close the number, and the test
    // has to do it itself.
    released.reset();
    EXPECT_TRUE(isOpen(number));
    close(number);
}

}  // namespace
