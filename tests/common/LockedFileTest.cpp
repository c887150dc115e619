/*
 * Tries openRegularFile and lockFile on real files, a directory, a FIFO and a device. The fixture
 * makes a temporary directory with one small file before each test. Opening is judged by the kind
 * of failure and the errno kept with it, or by the flags of the descriptor that comes back. The
 * lock tests open the same file several times over, so that descriptors of one process compete as
 * those of separate programs would.
 */
#include "common/LockedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using Kind = FileFailure::Kind;
using namespace std::chrono_literals;

class LockedFileTest : public testing::Test {
protected:
    void SetUp() override { std::ofstream(file_) << "text"; }

    // Another open of the file, whose locks contend with this one's as another program's.
    FileDescriptor openAgain() const { return FileDescriptor(open(file_.c_str(), O_RDONLY)); }

    // Declaration order matters: dir_ refers to the path held by temporary_, and file_ is built
    // from dir_, so each must be initialised after the one above it.
    const TemporaryDirectory temporary_;
    const fs::path& dir_ = temporary_.path();
    const fs::path file_ = dir_ / "file";
};

TEST_F(LockedFileTest, OnlyARegularFileIsOpened) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    // The kernel lets a directory be opened for reading, so that case is refused by type with
    // error 0; opening one for writing fails in the system call itself with EISDIR.
    const struct {
        const char* name;
        fs::path path;
        int flags;
        std::optional<Kind> failure;  // none where it opens
        int error;
    } cases[] = {
        {"a file to read", file_, O_RDONLY, std::nullopt, 0},
        {"a file to append to", file_, O_WRONLY | O_APPEND, std::nullopt, 0},
        {"missing", dir_ / "missing", O_RDONLY, Kind::OpenFailed, ENOENT},
        {"to create but there", file_, O_WRONLY | O_CREAT | O_EXCL, Kind::OpenFailed, EEXIST},
        {"a directory to read", dir_, O_RDONLY, Kind::NotRegularFile, 0},
        {"a directory to write", dir_, O_WRONLY, Kind::OpenFailed, EISDIR},
        // Neither end of a FIFO without a peer may wait for one.
        {"a FIFO to read", dir_ / "fifo", O_RDONLY, Kind::NotRegularFile, 0},
        {"a FIFO to write", dir_ / "fifo", O_WRONLY, Kind::NotRegularFile, 0},
        {"a device", "/dev/null", O_WRONLY, Kind::NotRegularFile, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedRegularFile opened = openRegularFile(c.path, c.flags);
        EXPECT_EQ(opened.opened(), !c.failure);
        if (!opened.opened()) {
            EXPECT_EQ(opened.failure.kind, *c.failure);
            EXPECT_EQ(opened.failure.error, c.error);
            continue;
        }
        const int status = fcntl(opened.fd.get(), F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0);  // reads and writes wait as usual
        EXPECT_EQ(status & O_APPEND, c.flags & O_APPEND);
        EXPECT_EQ(fcntl(opened.fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
}

TEST_F(LockedFileTest, AMissingFileIsCreatedWithTheModeLessTheUmask) {
    const fs::path path = dir_ / "new";
    // The umask belongs to the whole process, so it is put back at once, before an assertion can
    // leave the test. 0666 with the bits of 022 cleared is 0644.
    const mode_t mask = umask(022);
    const OpenedRegularFile opened = openRegularFile(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    umask(mask);
    ASSERT_TRUE(opened.opened());
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(LockedFileTest, ALockThatAnotherHoldsIsWaitedForABoundedTime) {
    const struct {
        const char* name;
        FileLock held, wanted;
        int result;
    } cases[] = {
        {"shared beside shared", FileLock::Shared, FileLock::Shared, 0},
        {"exclusive beside shared", FileLock::Shared, FileLock::Exclusive, EWOULDBLOCK},
        {"shared beside exclusive", FileLock::Exclusive, FileLock::Shared, EWOULDBLOCK},
        {"exclusive beside exclusive", FileLock::Exclusive, FileLock::Exclusive, EWOULDBLOCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both descriptors close at the end of each pass, so the next case starts on an unlocked
        // file.
        const FileDescriptor holder = openAgain(), fd = openAgain();
        ASSERT_EQ(lockFile(holder.get(), c.held, 0, 0ms), 0);
        EXPECT_EQ(lockFile(fd.get(), c.wanted, 3, 1ms), c.result);
    }
    // A failure that is not contention comes back as its own errno.
    EXPECT_EQ(lockFile(-1, FileLock::Shared, 3, 1ms), EBADF);
}

TEST_F(LockedFileTest, ALockIsTakenOnceItsHolderLetsGo) {
    FileDescriptor holder = openAgain();
    const FileDescriptor fd = openAgain();
    ASSERT_EQ(lockFile(holder.get(), FileLock::Exclusive, 0, 0ms), 0);
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        holder.reset();  // closing the last descriptor of an open file releases its lock
    });
    // EXPECT and not ASSERT: leaving the test before join() would destroy a joinable thread object
    // and terminate the process.
    EXPECT_EQ(lockFile(fd.get(), FileLock::Exclusive, 1000, 10ms), 0);
    releaser.join();
    // A shared request is refused beside an exclusive lock but not beside a shared one, so this
    // shows which kind fd got.
    const FileDescriptor other = openAgain();
    EXPECT_EQ(lockFile(other.get(), FileLock::Shared, 0, 0ms), EWOULDBLOCK);  // fd holds it now
}

}  // namespace
