/*
 * Checks reading through a descriptor: readToEnd() appends all that is left from the current
 * offset, while readRange() reads a piece at a given place and does not move that offset. Both
 * return 0 or an errno, and a failed read leaves the caller's bytes as they were. The last test
 * covers the line that names a program, a file and a reason.
 */
#include "common/FileRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/FileDescriptor.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

class FileReadTest : public testing::Test {
protected:
    const TemporaryDirectory temporary_;
    const fs::path& dir_ = temporary_.path();
};

TEST_F(FileReadTest, APipeIsReadToItsEndAfterWhatWasThere) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FileDescriptor reader(ends[0]), writer(ends[1]);
    const std::string sent(200'000, 'q');  // more than a pipe holds and than one read takes
    // A write to a full pipe waits for a reader, so sending from the test's own thread would never
    // get as far as readToEnd(). One write may also take just a part, hence the loop from done.
    std::thread sender([&] {
        for (std::size_t done = 0; done < sent.size();) {
            const ssize_t n = write(writer.get(), sent.data() + done, sent.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // The end of a pipe is seen once its write end is closed; without this readToEnd() would
        // wait for ever and join() would not be reached.
        writer.reset();
    });
    std::string bytes = "kept:";
    EXPECT_EQ(readToEnd(reader.get(), bytes), 0);
    sender.join();
    EXPECT_EQ(bytes, "kept:" + sent);
}

TEST_F(FileReadTest, AFailedReadGivesItsErrno) {
    // A directory opens for reading, but read() on it fails with EISDIR, which gives a valid
    // descriptor whose reads fail.
    const FileDescriptor directory(open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
    std::string bytes = "kept";
    EXPECT_EQ(readToEnd(directory.get(), bytes), EISDIR);
    EXPECT_EQ(readRange(directory.get(), 0, 10, bytes), EISDIR);
    EXPECT_EQ(bytes, "kept");
}

TEST_F(FileReadTest, ARangeEndsWhereTheFileDoesAndLeavesTheOffset) {
    const fs::path path = dir_ / "digits";
    std::ofstream(path) << "0123456789";
    const FileDescriptor fd(open(path.c_str(), O_RDONLY));
    // A range beyond the end is shortened and is no error: 10 bytes from 7 give the three that are
    // left, and a start at 10 or 30 gives none.
    const struct {
        std::uint64_t offset, count;
        const char* bytes;
    } cases[] = {
        {2, 3, "234"}, {0, 10, "0123456789"}, {7, 10, "789"}, {10, 5, ""}, {30, 5, ""}, {4, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        std::string bytes;
        EXPECT_EQ(readRange(fd.get(), c.offset, c.count, bytes), 0);
        EXPECT_EQ(bytes, c.bytes);
    }
    // All ten digits arrive because the ranges above left the descriptor's offset at 0.
    std::string whole;
    EXPECT_EQ(readToEnd(fd.get(), whole), 0);
    EXPECT_EQ(whole, "0123456789");
}

// A file's name and a reason may quote what was read: the line stays one line, and plain.
TEST(FileLine, ControlCharactersOfTheNameAndTheReasonAreShownAsQuestionMarks) {
    EXPECT_EQ(fileLine("quorvel-cli report", "a\033[2J.json", "нет поля «x\r\ny»"),
              "quorvel-cli report: a?[2J.json: нет поля «x??y»");
}

}  // namespace
