#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/SystemMessage.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::Test {
protected:
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts the names directly inside dir_ without entering subdirectories; the empty braces make
    // the end iterator.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    const TemporaryDirectory temporary_{"quorvel-atomic"};
    // Initialised from temporary_, so it has to be declared after it.
    const fs::path dir_ = temporary_.path();
};

TEST_F(AtomicFileTest, CreatesAndReplacesLeavingNothingElse) {
    const fs::path file = dir_ / "result.json";
    const mode_t mask = umask(022);
    EXPECT_TRUE(writeFileAtomically(file, "first\n").done());
    umask(mask);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_TRUE(writeFileAtomically(file, "second\n").done());
    EXPECT_EQ(read(file), "second\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailureNamesTheReasonAndLeavesTheOldFile) {
    const fs::path file = dir_ / "result.json";
    ASSERT_TRUE(writeFileAtomically(file, "old\n").done());

    // The reason ends in the system's words for the errno, in the language the user reads
    // them in: Russian where the machine has a Russian locale, whatever the test runs under.
    const FileOutcome missing = writeFileAtomically(dir_ / "missing" / "result.json", "x");
    EXPECT_EQ(missing.failure().kind, FileFailure::Kind::TemporaryFailed);
    EXPECT_EQ(missing.reason(),
              "не удалось создать временный файл рядом с ним: " + systemMessage(ENOENT));
    EXPECT_EQ(entries(), 1u);
    if (geteuid() != 0) {  // root writes into a read-only directory all the same
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        const FileOutcome denied = writeFileAtomically(file, "new\n");
        EXPECT_EQ(denied.failure().kind, FileFailure::Kind::TemporaryFailed);
        EXPECT_EQ(denied.reason(),
                  "не удалось создать временный файл рядом с ним: " + systemMessage(EACCES));
    }
    EXPECT_EQ(read(file), "old\n");
}

// Only a regular file is replaced: whatever else holds the name is left as it was, and nothing
// is written anywhere, neither through a link nor into a FIFO (which would block an open).
TEST_F(AtomicFileTest, RefusesWhatIsNotARegularFileAndLeavesItAsItWas) {
    const fs::path victim = dir_ / "victim";
    ASSERT_TRUE(writeFileAtomically(victim, "root's own\n").done());
    fs::create_symlink(victim, dir_ / "link");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    fs::create_directory(dir_ / "directory");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);

    const struct {
        fs::path path;
        fs::file_type type;
        const char* kind;
    } cases[] = {
        {dir_ / "link", fs::file_type::symlink, "символьная ссылка"},
        {dir_ / "dangling", fs::file_type::symlink, "символьная ссылка"},
        {dir_ / "directory", fs::file_type::directory, "каталог"},
        {dir_ / "fifo", fs::file_type::fifo, "именованный канал"},
        {"/dev/null", fs::file_type::character, "устройство"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const FileOutcome write = writeFileAtomically(c.path, "planted\n");
        EXPECT_FALSE(write.done());
        EXPECT_EQ(write.reason(), std::string("не обычный файл, а ") + c.kind);
        EXPECT_EQ(fs::symlink_status(c.path).type(), c.type);
    }
    EXPECT_EQ(fs::read_symlink(dir_ / "link"), victim);
    EXPECT_EQ(read(victim), "root's own\n");
    EXPECT_FALSE(fs::exists(symlink_status(dir_ / "nowhere")));
    EXPECT_TRUE(fs::is_empty(dir_ / "directory"));
    // Nothing went into the FIFO: a reader that does not wait finds it empty.
    const int fifo = ::open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    char byte = 0;
    EXPECT_EQ(::read(fifo, &byte, 1), 0);
    ::close(fifo);
    EXPECT_EQ(entries(), 5u);  // no temporary file left beside them
}

}  // namespace
