/*
 * Appends records to real files in a temporary directory and compares the bytes left there with a
 * record rebuilt independently in Windows-1251. The fixture supplies the file path and a fixed
 * stamp; expectedRecord gives the bytes that must follow whatever the file held before, and the
 * status returned by the append must name the cause when nothing was written. Work that needs
 * dropped privileges, a file size limit or a competing writer runs in a forked child, which
 * reports through its exit status because a gtest failure recorded there would not reach the
 * parent. The lock tests hold flock() in the test process while an append tries to get it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/SystemMessage.h"
#include "log/RecordFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Windows1251Text.h"

namespace {

namespace fs = std::filesystem;

// The wording must match the writer letter for letter, since the tests compare bytes. The caller
// joins date and time with one blank to form the stamp, and a line holding a single blank closes
// the record.
std::string expectedRecord(const std::string& stamp, const std::string& a, const std::string& b,
                           const std::string& c) {
    // Widening char by char is right only for ASCII: a byte above 127 would become some other code
    // point.
    auto ascii = [](const std::string& s) { return std::u32string(s.begin(), s.end()); };
    return cp1251(U"Тест выполнен: " + ascii(stamp) + U"\r\n" +
                  U"Скорость арефметичесцих вычислений (32-битные вычисления): " + ascii(a) +
                  U"\r\n" + U"Скорость вычислений с плавающей точкой (64-битные вычисления): " +
                  ascii(b) + U"\r\n" +
                  U"Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): " +
                  ascii(c) + U"\r\n \r\n");
}

// 'd' stands for any digit, every other character for itself.
bool hasShape(const std::string& text, const std::string& shape) {
    // Equal lengths keep shape[i] in range below. They also tell a two-digit year from a
    // four-digit one: "12/22/26" has 8 characters and can't match the 10 of "dd.dd.dddd".
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                            : text[i] != shape[i])
            return false;
    return true;
}

// A missing file reads as an empty string, so a test that must tell the two apart checks
// fs::exists as well.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs body in a child process and returns its exit status, or -1 when it did not exit.
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which would otherwise print pending test output twice.
    if (pid == 0) _exit(body());
    int status = 0;
    // The test for a failed fork has to come first: waitpid with -1 would wait for any child at
    // all.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal gives -1, which can't be confused with an exit status from 0 to
    // 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RecordFileTest : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration, and each path here is built from the
    // member before it, so the order must stay. Every test gets its own fixture object.
    const TemporaryDirectory temporary{"quorvel-results"};
    const fs::path dir = temporary.path(), file = dir / kResultsFileName;
    const RecordStamp stamp{"12/22/26", "14:05:09"};
};

TEST_F(RecordFileTest, CreatesTheFileWithOneRecord) {
    const AppendStatus status = appendRecord(file, stamp, "6000", "5000", "1500");
    ASSERT_TRUE(status.written()) << status.message();
    EXPECT_EQ(readAll(file), expectedRecord("12/22/26 14:05:09", "6000", "5000", "1500"));
    // Without write permission for the owner, the next run could not append to the file this one
    // created.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_F(RecordFileTest, AppendsAfterWhatIsThereAndKeepsIt) {
    // No line end is added to separate the record from this unfinished line: it starts right after
    // the last byte.
    const std::string earlier = "earlier contents\r\nwithout a final line end";
    std::ofstream(file, std::ios::binary) << earlier;
    ASSERT_TRUE(appendRecord(file, stamp, "1", "2", "3").written());
    ASSERT_TRUE(appendRecord(file, {"12/23/26", "0:00:01"}, "-4", "5", "6").written());
    EXPECT_EQ(readAll(file), earlier + expectedRecord("12/22/26 14:05:09", "1", "2", "3") +
                                 expectedRecord("12/23/26 0:00:01", "-4", "5", "6"));
}

// The expected message shows which step failed. With the directory missing, creating the file
// fails with ENOENT; a directory at the path itself already fails to open, with EISDIR.
TEST_F(RecordFileTest, AFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
    const struct {
        const char* name;
        fs::path path;
        int error;
    } cases[] = {
        {"missing directory", dir / "missing" / kResultsFileName, ENOENT},
        {"a directory in the file's place", dir, EISDIR},
    };
    for (const auto& c : cases) {
        const AppendStatus status = appendRecord(c.path, stamp, "1", "2", "3");
        EXPECT_EQ(status.outcome, AppendStatus::Outcome::FileFailed) << c.name;
        EXPECT_EQ(status.code(), std::string("open_failed")) << c.name;
        EXPECT_EQ(status.message(),
                  (c.error == ENOENT ? "не удалось создать: " : "не удалось открыть: ") +
                      systemMessage(c.error))
            << c.name;
    }
    // An append must not create the missing parent directory on its own.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(RecordFileTest, AReadOnlyDirectoryLosesTheRecordWithAReason) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Root writes anywhere, so as root the append is tried by a child that gives up root, its
    // supplementary groups too: a login's root is in group 0, which owns the directory and may
    // not even search it, and the first open would fail before the create that this is about.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // setuid comes last because giving up root also gives up the right to change groups. Exit
        // status 3 means that root could not be dropped, 1 that the append returned another
        // status; in the raw wait status printed below they appear as 768 and 256.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const AppendStatus status = appendRecord(file, stamp, "1", "2", "3");
        _exit(status.failure.kind == FileFailure::Kind::CreateFailed &&
                      status.failure.error == EACCES
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Entries can be removed from the directory only once it is writable again, so this is done
    // before the result is checked.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(RecordFileTest, ALocaleTextWithoutAWindows1251FormDoesNotCostTheRecord) {
    // Each character without a Windows-1251 form turns into one question mark, not one for each of
    // its three UTF-8 bytes, and the digits around it survive.
    ASSERT_TRUE(appendRecord(file, {"2026年12月22日", "14:05:09"}, "1", "2", "3").written());
    EXPECT_EQ(readAll(file), expectedRecord("2026?12?22? 14:05:09", "1", "2", "3"));
}

TEST_F(RecordFileTest, TwoProgramsAppendingAtOnceNeverInterleaveRecords) {
    constexpr int kRecordsEach = 300;
    // Both children wait at a pipe until both exist, so that their appends really overlap.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (const char* score : {"111111", "222222"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // read reports end of file only when no write end is open anywhere. A child that kept
            // its own copy would wait for itself forever.
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(2);  // end of file: the gate is open
            for (int i = 0; i < kRecordsEach; ++i)
                if (!appendRecord(file, stamp, score, score, score).written()) _exit(1);
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    // Closing the parent's write end, the last one once both children have closed theirs, releases
    // them together.
    close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string contents = readAll(file);
    const std::string first = expectedRecord("12/22/26 14:05:09", "111111", "111111", "111111");
    const std::string second = expectedRecord("12/22/26 14:05:09", "222222", "222222", "222222");
    // Scores of six digits in both children make the records equally long, so the file can be
    // walked in fixed steps. A mixed record then shows up as a step that matches neither text.
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(contents.size(), 2 * kRecordsEach * first.size());
    int firsts = 0, seconds = 0;
    for (std::size_t at = 0; at < contents.size(); at += first.size()) {
        const std::string record = contents.substr(at, first.size());
        ASSERT_TRUE(record == first || record == second) << "torn record at byte " << at;
        (record == first ? firsts : seconds)++;
    }
    // The order of the two writers is free, but each must have all of its 300 records in the file.
    EXPECT_EQ(firsts, kRecordsEach);
    EXPECT_EQ(seconds, kRecordsEach);
}

TEST_F(RecordFileTest, TheStampFollowsTheLocaleWithMonthDayYearWhereItGivesNone) {
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set, so that it is removed again if it was not.
    const std::string restore = saved ? saved : "";
    // LC_ALL overrides the other locale variables, so the result doesn't depend on how the machine
    // is set up.
    setenv("LC_ALL", "C", 1);
    const RecordStamp now = localStamp();
    saved ? setenv("LC_ALL", restore.c_str(), 1) : unsetenv("LC_ALL");
    EXPECT_TRUE(hasShape(now.date, "dd/dd/dd")) << now.date;
    EXPECT_TRUE(hasShape(now.time, "dd:dd:dd")) << now.time;
}

TEST_F(RecordFileTest, TheRunsLogWritesToItsFileAndKeepsTheStatus) {
    RecordFile log(file);
    log.append("7", "8", "9");
    EXPECT_TRUE(log.lastStatus().written());
    RecordFile nowhere(dir / "missing" / kResultsFileName);
    nowhere.append("7", "8", "9");
    EXPECT_FALSE(nowhere.lastStatus().written());
    // The stamp comes from the clock here, so only the end of the record, with the third score, is
    // looked for.
    EXPECT_NE(readAll(file).find(cp1251(U"вычисления): 9\r\n \r\n")), std::string::npos);
}

// Opening a FIFO for writing normally blocks until a reader appears, so an append that waited
// would hang this test. The device is reached through a symbolic link, and the status must
// describe the link's target.
TEST_F(RecordFileTest, OnlyARegularFileIsAppendedToAndNothingElseIsWaitedFor) {
    const struct {
        const char* name;
        const char* kind;
        std::function<bool(const fs::path&)> make;
    } cases[] = {
        {"FIFO without a reader", "именованный канал",
         [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"device", "устройство",
         [](const fs::path& p) { return symlink("/dev/null", p.c_str()) == 0; }},
        {"socket", "сокет",
         [](const fs::path& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // Copying at most one byte less than the array holds keeps the final zero from the
             // initialiser as the terminator.
             p.string().copy(address.sun_path, sizeof address.sun_path - 1);
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound =
                 bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             // Closing the socket leaves its name in the directory, where the append then finds
             // it.
             close(s);
             return bound;
         }},
    };
    for (const auto& c : cases) {
        fs::remove(file);
        ASSERT_TRUE(c.make(file)) << c.name;
        const AppendStatus status = appendRecord(file, stamp, "1", "2", "3");
        EXPECT_EQ(status.failure.kind, FileFailure::Kind::NotRegularFile) << c.name;
        EXPECT_EQ(status.code(), std::string("not_regular_file")) << c.name;
        EXPECT_EQ(status.message(), std::string("не обычный файл, а ") + c.kind);
    }
}

// RLIMIT_FSIZE stops a write at a chosen file size, as a full disk does, and fails the next
// one with EFBIG; the append holds back the SIGXFSZ that would otherwise end the program in
// between, whether or not the program ignores it. The limit is set in a child: it cannot be
// raised again.
TEST_F(RecordFileTest, AWriteThatStopsShortLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        std::optional<std::string> before;  // none: no file
        off_t room;                         // bytes the limit allows past what is there
    } cases[] = {
        {"part of the record fits after earlier records", "earlier\r\n", 50},
        {"nothing fits after earlier records", "earlier\r\n", 0},
        {"a new file takes part of the record", std::nullopt, 96},
        {"a new file takes nothing", std::nullopt, 0},
        {"an empty file that was there", "", 0},
    };
    const std::string record = expectedRecord("12/22/26 14:05:09", "1", "2", "3");
    for (const auto& c : cases)
        for (const auto disposition : {SIG_IGN, SIG_DFL}) {
            fs::remove(file);
            if (c.before) std::ofstream(file, std::ios::binary) << *c.before;
            // The limit counts from the start of the file, not from the append: 9 bytes of
            // "earlier\r\n" and a room of 50 give 59.
            const off_t limit = static_cast<off_t>(c.before ? c.before->size() : 0) + c.room;
            const int child = inChild([&] {
                const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
                // Status 3 marks a failed setup. Should SIGXFSZ end the child under SIG_DFL,
                // inChild returns -1, so both differ from the 1 of a wrong append status.
                if (signal(SIGXFSZ, disposition) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &size) != 0)
                    return 3;
                const AppendStatus status = appendRecord(file, stamp, "1", "2", "3");
                return status.failure.kind == FileFailure::Kind::WriteFailed &&
                               status.failure.error == EFBIG && !status.fragmentLeft &&
                               status.code() == std::string("write_failed") &&
                               status.message().starts_with("не удалось записать: ")
                           ? 0
                           : 1;
            });
            EXPECT_EQ(child, 0) << c.name;
            // A file the failed append created has to be gone again, while one that existed before
            // stays, even if it was empty.
            EXPECT_EQ(fs::exists(file), c.before.has_value()) << c.name;
            if (c.before) {
                EXPECT_EQ(readAll(file), *c.before) << c.name;
            }

            // The next record, with room, follows what was there directly.
            ASSERT_TRUE(appendRecord(file, stamp, "1", "2", "3").written()) << c.name;
            EXPECT_EQ(readAll(file), c.before.value_or("") + record) << c.name;
        }
}

// flock() locks belong to an open file, so a second open in this process contends as another
// program's would.
int openLocked(const fs::path& path) {
    // The caller owns the descriptor and releases the lock by closing it. LOCK_EX without LOCK_NB
    // waits as long as another open file holds the lock.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool stillRunning(pid_t pid) {
    // WNOHANG returns 0 while the child runs. If it has already ended, this call reaps it, and a
    // later waitpid for the same pid fails.
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

TEST_F(RecordFileTest, AnAppendWaitsForTheLockAndThenWritesToTheFileTheNameNames) {
    using namespace std::chrono_literals;
    const std::string record = expectedRecord("12/22/26 14:05:09", "1", "2", "3");
    const fs::path moved = dir / "moved.txt";
    const struct {
        const char* name;
        std::function<void()> whileWaiting;  // done by the holder of the lock
        std::string expected;                // at the name afterwards
    } cases[] = {
        {"the file stays", [] {}, "old\r\n" + record},
        {"the file is removed", [&] { fs::remove(file); }, record},
        {"the file is renamed", [&] { fs::rename(file, moved); }, record},
    };
    for (const auto& c : cases) {
        fs::remove(file);
        fs::remove(moved);
        std::ofstream(file, std::ios::binary) << "old\r\n";
        const int held = openLocked(file);
        ASSERT_GE(held, 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // If the child kept this copy, the parent's close would not release the lock and the
            // child would block itself.
            close(held);  // the lock is the open file's, which the child shares
            _exit(appendRecord(file, stamp, "1", "2", "3").written() ? 0 : 1);
        }

        std::this_thread::sleep_for(300ms);  // the child has opened the file and waits
        EXPECT_TRUE(stillRunning(pid)) << c.name;
        // The name changes while the lock is still held, so the child is left waiting on a file
        // that the name no longer leads to. Once it has the lock it must notice this and write to
        // a new file under the name, which then holds the record without "old".
        c.whileWaiting();
        close(held);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        EXPECT_EQ(readAll(file), c.expected) << c.name;
        if (fs::exists(moved)) {
            // The renamed file must not receive the record, although it is the one the child first
            // opened.
            EXPECT_EQ(readAll(moved), "old\r\n") << c.name;
        }
    }
}

TEST_F(RecordFileTest, ALockHeldTooLongGivesUpAndLeavesTheFile) {
    std::ofstream(file, std::ios::binary) << "old\r\n";
    // The lock is held by this very process and released only after the append returns, so the
    // append can end only by giving up.
    const int held = openLocked(file);
    ASSERT_GE(held, 0);
    const auto start = std::chrono::steady_clock::now();
    const AppendStatus status = appendRecord(file, stamp, "1", "2", "3");
    const auto waited = std::chrono::steady_clock::now() - start;
    close(held);
    EXPECT_EQ(status.failure.kind, FileFailure::Kind::Busy);
    EXPECT_EQ(status.code(), std::string("lock_failed"));
    EXPECT_EQ(status.message(), "занят другой программой дольше 5 с");
    // The bound lies well above the 5 seconds named in the message, to leave room for a slow
    // machine.
    EXPECT_LT(waited, std::chrono::seconds(15));
    EXPECT_EQ(readAll(file), "old\r\n");
}

// Locales compiled for the tests (see tests/make-test-locales.sh).
bool haveTestLocale(const std::string& name) {
    return fs::is_directory(fs::path(QUORVEL_TEST_LOCALES) / name);
}

TEST_F(RecordFileTest, AStampFieldThatWindows1251CannotHoldTakesTheCForm) {
    // The C library looks for compiled locales under LOCPATH, so the test doesn't depend on those
    // installed.
    const ScopedEnv locales("LOCPATH", QUORVEL_TEST_LOCALES);
    // The shapes tell the two forms apart: the Russian date keeps its points and four-digit year,
    // while the fallback has slashes and a two-digit year.
    const struct {
        const char* locale;
        const char *date, *time;  // shapes, see hasShape
    } cases[] = {
        {"ru_RU.UTF-8", "dd.dd.dddd", "dd:dd:dd"},  // the locale's own form
        {"ja_JP.UTF-8", "dd/dd/dd", "dd:dd:dd"},    // 2026年12月22日, 04時08分58秒
        {"fa_IR.UTF-8", "dd/dd/dd", "dd:dd:dd"},    // Persian digits
    };
    for (const auto& c : cases) {
        if (!haveTestLocale(c.locale)) {
            // A locale that was not compiled fails the test instead of being skipped silently, and
            // the remaining ones are still checked.
            ADD_FAILURE() << "test locale " << c.locale << " was not compiled";
            continue;
        }
        const RecordStamp now = localStamp(c.locale);
        EXPECT_TRUE(hasShape(now.date, c.date)) << c.locale << ": " << now.date;
        EXPECT_TRUE(hasShape(now.time, c.time)) << c.locale << ": " << now.time;
    }
}

}  // namespace
