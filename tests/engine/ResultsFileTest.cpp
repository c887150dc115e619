/*
 * Exercises appending benchmark records to a text file, comparing the bytes on disk with records
 * built here by hand. The fixture gives each test a fresh temporary directory, and the helpers
 * encode the expected text and read the file back. Besides plain appends, the cases cover paths
 * that cannot be opened, characters outside the encoding, two processes writing at once, and the
 * locale's date and time forms.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "ResultsFile.h"

namespace {

namespace fs = std::filesystem;

// Windows-1251 puts А..я (U+0410..U+044F) at C0..FF and keeps ASCII: enough for every text
// of a record, and written independently of iconv.
std::string cp1251(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        // The Cyrillic block maps by a constant offset: Т is U+0422, so 0xc0 + 0x12 gives 0xd2. Ё
        // (U+0401) lies outside the range and would fail the test rather than be dropped silently.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c >= 0x410 && c <= 0x44f)
            out += static_cast<char>(0xc0 + (c - 0x410));
        else
            ADD_FAILURE() << "no Windows-1251 form in this test for U+" << std::hex << unsigned(c);
    }
    return out;
}

// The texts are compared byte for byte, spelling included, so an edit here must match what
// appendRecord writes. A line holding a single space closes each record.
std::string expectedRecord(const std::string& stamp, const std::string& a, const std::string& b,
                           const std::string& c) {
    // Widens byte by byte, which is right only for ASCII; other text would have to be passed as
    // UTF-32.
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
    // Equal lengths come first, since the loop indexes shape by positions in text.
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                            : text[i] != shape[i])
            return false;
    return true;
}

std::string readAll(const fs::path& path) {
    // Binary mode keeps each \r\n as stored. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ResultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it made.
        char pattern[] = "/tmp/quorvel-results-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir / kResultsFileName;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
    const RecordStamp stamp{"12/22/26", "14:05:09"};
};

TEST_F(ResultsFileTest, CreatesTheFileWithOneRecord) {
    const AppendStatus status = appendRecord(file, stamp, "6000", "5000", "1500");
    ASSERT_TRUE(status.written()) << status.message();
    EXPECT_EQ(readAll(file), expectedRecord("12/22/26 14:05:09", "6000", "5000", "1500"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_F(ResultsFileTest, AppendsAfterWhatIsThereAndKeepsIt) {
    // With no line end here, the first new record must start right after the last byte: append
    // adds no separator of its own.
    const std::string earlier = "earlier contents\r\nwithout a final line end";
    std::ofstream(file, std::ios::binary) << earlier;
    ASSERT_TRUE(appendRecord(file, stamp, "1", "2", "3").written());
    ASSERT_TRUE(appendRecord(file, {"12/23/26", "0:00:01"}, "-4", "5", "6").written());
    EXPECT_EQ(readAll(file), earlier + expectedRecord("12/22/26 14:05:09", "1", "2", "3") +
                                 expectedRecord("12/23/26 0:00:01", "-4", "5", "6"));
}

TEST_F(ResultsFileTest, AFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"missing directory", dir / "missing" / kResultsFileName},
        {"a directory in the file's place", dir},
    };
    for (const auto& c : cases) {
        const AppendStatus status = appendRecord(c.path, stamp, "1", "2", "3");
        EXPECT_EQ(status.outcome, AppendStatus::Outcome::OpenFailed) << c.name;
        EXPECT_NE(status.error, 0) << c.name;
        EXPECT_EQ(status.code(), std::string("open_failed")) << c.name;
        EXPECT_TRUE(status.message().starts_with("не удалось открыть или создать файл: "))
            << status.message();
    }
    // The failed append must not have created the parent directory on its way.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(ResultsFileTest, AReadOnlyDirectoryLosesTheRecordWithAReason) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Root writes anywhere, so as root the append is tried by a child that gives up root.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user ID is no longer root, setgid would be refused. Under
        // the new ID the child counts as "others", which is why the directory grants them read and
        // execute but not write. Exit 3 means root could not be given up, 1 that the status was
        // not the expected one.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const AppendStatus status = appendRecord(file, stamp, "1", "2", "3");
        _exit(status.outcome == AppendStatus::Outcome::OpenFailed && status.error == EACCES ? 0
                                                                                            : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Restored before the checks and teardown, so that whatever they find, the directory's entries
    // can be deleted.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ResultsFileTest, ALocaleTextWithoutAWindows1251FormDoesNotCostTheRecord) {
    // Each of 年, 月 and 日 becomes one question mark, while the digits around them stay.
    ASSERT_TRUE(appendRecord(file, {"2026年12月22日", "14:05:09"}, "1", "2", "3").written());
    EXPECT_EQ(readAll(file), expectedRecord("2026?12?22? 14:05:09", "1", "2", "3"));
}

TEST_F(ResultsFileTest, TwoProgramsAppendingAtOnceNeverInterleaveRecords) {
    constexpr int kRecordsEach = 300;
    // Both children wait at a pipe until both exist, so that their appends really overlap.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    // Scores of equal length make both children's records the same size, so the file can later be
    // cut at fixed steps.
    for (const char* score : {"111111", "222222"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A pipe reports end of file only when every copy of its write end is closed, the
            // child's inherited one included; left open, read would block forever.
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(2);  // end of file: the gate is open
            for (int i = 0; i < kRecordsEach; ++i)
                if (!appendRecord(file, stamp, score, score, score).written()) _exit(1);
            // _exit leaves without running the exit handlers or flushing the buffers copied from
            // the parent test process.
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    // Closing the last write end releases both children together.
    close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string contents = readAll(file);
    const std::string first = expectedRecord("12/22/26 14:05:09", "111111", "111111", "111111");
    const std::string second = expectedRecord("12/22/26 14:05:09", "222222", "222222", "222222");
    ASSERT_EQ(first.size(), second.size());
    // The total size shows that no record was lost or overwritten; the loop below then shows that
    // each slice is one whole record.
    ASSERT_EQ(contents.size(), 2 * kRecordsEach * first.size());
    int firsts = 0, seconds = 0;
    for (std::size_t at = 0; at < contents.size(); at += first.size()) {
        const std::string record = contents.substr(at, first.size());
        ASSERT_TRUE(record == first || record == second) << "torn record at byte " << at;
        (record == first ? firsts : seconds)++;
    }
    EXPECT_EQ(firsts, kRecordsEach);
    EXPECT_EQ(seconds, kRecordsEach);
}

TEST_F(ResultsFileTest, TheStampFollowsTheLocaleWithMonthDayYearWhereItGivesNone) {
    const char* saved = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the text getenv pointed to. Afterwards saved
    // serves only to tell whether the variable was set, so that an unset one is unset again.
    const std::string restore = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    const RecordStamp now = localStamp();
    saved ? setenv("LC_ALL", restore.c_str(), 1) : unsetenv("LC_ALL");
    // Only the shape is checked, as the values depend on the clock.
    EXPECT_TRUE(hasShape(now.date, "dd/dd/dd")) << now.date;
    EXPECT_TRUE(hasShape(now.time, "dd:dd:dd")) << now.time;
}

TEST_F(ResultsFileTest, TheRunsLogWritesToItsFileAndKeepsTheStatus) {
    ResultsFile log(file);
    log.append("7", "8", "9");
    EXPECT_TRUE(log.lastStatus().written());
    ResultsFile nowhere(dir / "missing" / kResultsFileName);
    nowhere.append("7", "8", "9");
    EXPECT_FALSE(nowhere.lastStatus().written());
    // Looks for the tail of the record, the third score with the closing lines, because the stamp
    // before it is the current time.
    EXPECT_NE(readAll(file).find(cp1251(U"вычисления): 9\r\n \r\n")), std::string::npos);
}

}  // namespace
