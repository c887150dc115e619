/*
 * Checks, on files in a temporary directory, that writeAll() stores the whole text or returns the
 * errno, and that syncDirectory() returns 0 even for a directory that it cannot open.
 */
#include "common/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/FileDescriptor.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FileWrite, EveryByteReachesTheFile) {
    const TemporaryDirectory dir;
    const std::filesystem::path path = dir.path() / "file";
    const FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    // write() may take less than it is given, so a large text is compared whole to show that no
    // tail is lost.
    const std::string large(3'000'000, 'x');
    EXPECT_EQ(writeAll(file.get(), large), 0);
    EXPECT_EQ(contents(path), large);
}

TEST(FileWrite, AFailedWriteGivesItsErrno) {
    const TemporaryDirectory dir;
    const std::filesystem::path path = dir.path() / "file";
    std::ofstream(path) << "text";
    // The file's mode would allow writing; it is the read-only descriptor that makes write() fail,
    // with EBADF and not EACCES.
    const FileDescriptor readOnly(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(writeAll(readOnly.get(), "more"), EBADF);
    EXPECT_EQ(contents(path), "text");
}

TEST(FileWrite, ADirectoryIsSyncedOrTakenAtItsWord) {
    const TemporaryDirectory dir;
    EXPECT_EQ(syncDirectory(dir.path()), 0);
    // An empty path is what parent_path() gives for a bare file name such as "file".
    EXPECT_EQ(syncDirectory(""), 0);  // the current directory
    // One that cannot be opened, here because it is not there, is no failure of the sync.
    EXPECT_EQ(syncDirectory(dir.path() / "missing"), 0);
}

}  // namespace
