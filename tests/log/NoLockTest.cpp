#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <sys/file.h>
#include <unistd.h>

#include "log/RecordFile.h"
#include "log/RecordReader.h"

// A file system without locks: in this program every flock() fails as it does on one (an NFS
// mount without a lock manager, some FUSE file systems). The program's own definition takes
// the place of the C library's in the libraries linked into it.
namespace {
std::atomic<int> lockRefusal{ENOLCK};
std::atomic<int> lockCalls{0};
}  // namespace

extern "C" int flock(int, int) noexcept {
    ++lockCalls;
    errno = lockRefusal;
    return -1;
}

namespace {

namespace fs = std::filesystem;

TEST(NoLockTest, WhatTheWriterAppendsUnlockedTheReaderReadsBack) {
    const RecordStamp stamp{"12/22/26", "14:05:09"};
    const StampPatterns patterns = StampPatterns::cLocale();
    for (const int refusal : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(refusal);
        lockRefusal = refusal;
        char pattern[] = "/tmp/quorvel-no-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path dir = pattern, file = dir / kResultsFileName;
        const int callsBefore = lockCalls;

        EXPECT_TRUE(appendRecord(file, stamp, "6000", "5000", "1500").written());
        EXPECT_TRUE(appendRecord(file, stamp, "6001", "5001", "1501").written());
        try {
            const RecordHistory history = readRecords(file, patterns);
            ASSERT_EQ(history.runs.size(), 2u);
            EXPECT_EQ(history.runs[1].scores, (std::array<std::int64_t, 3>{6001, 5001, 1501}));
            const RecordHistory last = readLastRecords(file, 1, patterns);
            ASSERT_EQ(last.runs.size(), 1u);
            EXPECT_EQ(last.runs[0].scores[0], 6001);
        } catch (const RecordReadError& error) {
            ADD_FAILURE() << error.what();
        }
        // Each append and each read asked for its lock, and went on without it.
        EXPECT_EQ(lockCalls - callsBefore, 4);
        fs::remove_all(dir);
    }
}

}  // namespace
