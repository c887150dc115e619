#include "common/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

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
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    const TemporaryDirectory temporary_{"quorvel-atomic"};
    const fs::path dir_ = temporary_.path();
};

TEST_F(AtomicFileTest, CreatesAndReplacesLeavingNothingElse) {
    const fs::path file = dir_ / "result.json";
    const mode_t mask = umask(022);
    EXPECT_EQ(writeFileAtomically(file, "first\n"), "");
    umask(mask);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(writeFileAtomically(file, "second\n"), "");
    EXPECT_EQ(read(file), "second\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailureNamesTheReasonAndLeavesTheOldFile) {
    const fs::path file = dir_ / "result.json";
    ASSERT_EQ(writeFileAtomically(file, "old\n"), "");
    fs::create_directory(dir_ / "taken");

    EXPECT_NE(writeFileAtomically(dir_ / "missing" / "result.json", "x").find("No such file"),
              std::string::npos);
    // A directory in the way: written beside it, then the rename fails and the copy goes.
    EXPECT_NE(writeFileAtomically(dir_ / "taken", "x").find("не удалось заменить им файл"),
              std::string::npos);
    EXPECT_EQ(entries(), 2u);
    if (geteuid() != 0) {  // root writes into a read-only directory all the same
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_NE(writeFileAtomically(file, "new\n").find("Permission denied"), std::string::npos);
    }
    EXPECT_EQ(read(file), "old\n");
}

}  // namespace
