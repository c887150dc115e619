#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "log/RecordParser.h"
#include "log/RecordReader.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Windows1251Text.h"

namespace {

namespace fs = std::filesystem;
using Reason = SkippedRecord::Reason;

}  // namespace

// Stands outside the unnamed namespace because googletest finds PrintTo by argument-dependent
// lookup, in the namespace of SkippedRecord itself. Without it a failed comparison would show the
// struct's raw bytes.
void PrintTo(const SkippedRecord& s, std::ostream* os) {
    *os << "line " << s.line << " " << reasonCode(s.reason);
}

namespace {

// In Windows-1251 this label is 15 bytes, one per character, its closing space included. The sizes
// worked out for long stamps further down count on that length.
const std::string kHeader = cp1251(U"Тест выполнен: ");
const std::string kInteger = cp1251(U"Скорость арефметичесцих вычислений (32-битные вычисления): ");
const std::string kDouble =
    cp1251(U"Скорость вычислений с плавающей точкой (64-битные вычисления): ");
const std::string kReal48 =
    cp1251(U"Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): ");

std::string record(const std::string& stamp, const std::string& a, const std::string& b,
                   const std::string& c) {
    return kHeader + stamp + "\r\n" + kInteger + a + "\r\n" + kDouble + b + "\r\n" + kReal48 + c +
           "\r\n \r\n";
}

// Has to stay below the four labels that record() joins: such strings are built at start-up in the
// order of their definition, and an earlier kGood would read labels not yet built.
const std::string kGood = record("12/22/26 14:05:09", "6000", "5000", "1500");

struct ExpectedRun {
    std::size_t line, place;
    std::array<std::int64_t, 3> scores;
    std::string label;
};

// Both lists are in file order, and an empty one means that nothing of its kind may be reported.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<ExpectedRun> runs;
    std::vector<SkippedRecord> skipped;
};

TEST(RecordReaderTest, GoodDamagedAndForeignRecords) {
    const Case cases[] = {
        {"empty file", "", {}, {}},
        {"one record", kGood, {{1, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}}, {}},
        {"two records, the second negative and without a leading zero",
         kGood + record("01/02/27 9:05:07", "-4", "0", "123456789012345"),
         {{1, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"},
          {6, 2, {-4, 0, 123456789012345}, "Прогон 02.01.2027 09:05:07"}},
         {}},
        {"foreign text before and after",
         "hello\r\nworld\r\n" + kGood + "\r\n",
         {{3, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::Foreign}, {8, Reason::Foreign}}},
        {"a record cut short, then a whole one",
         kHeader + "12/21/26 10:00:00\r\n" + kInteger + "1\r\n" + kGood,
         {{3, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::Incomplete}}},
        {"a fragment with the next record glued onto it",
         kHeader + "12/21/26 10:00:00\r\n" + kInteger + "160" + kGood,
         {{2, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::Incomplete}}},
        {"the file ends inside the last record",
         kGood + kHeader + "12/23/26 10:00:00\r\n" + kInteger + "1\r\n" + kDouble,
         {{1, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{6, Reason::Incomplete}}},
        {"a score that is no integer",
         record("12/21/26 10:00:00", "12.5", "1", "1") + kGood,
         {{6, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::BadScore}}},
        {"an empty score", record("12/21/26 10:00:00", "1", "", "1"), {}, {{1, Reason::BadScore}}},
        {"the lines in the wrong order",
         kHeader + "12/21/26 10:00:00\r\n" + kDouble + "1\r\n" + kInteger + "1\r\n" + kReal48 +
             "1\r\n \r\n" + kGood,
         {{6, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::UnexpectedLine}}},
        {"no closing line",
         kHeader + "12/21/26 10:00:00\r\n" + kInteger + "1\r\n" + kDouble + "1\r\n" + kReal48 +
             "1\r\nx\r\n" + kGood,
         {{6, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::UnexpectedLine}}},
        {"a date kept as text is named by its place",
         kGood + record("xx/xx/xx xx:xx:xx", "1", "2", "3"),
         {{1, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}, {6, 2, {1, 2, 3}, "Прогон 2"}},
         {}},
        {"no such day",
         record("02/29/27 10:00:00", "1", "2", "3"),
         {{1, 1, {1, 2, 3}, "Прогон 1"}},
         {}},
        {"a byte Windows-1251 leaves unassigned",
         record("12/22/26\x98 10:00:00", "1", "2", "3"),
         {{1, 1, {1, 2, 3}, "Прогон 1"}},
         {}},
        {"a record glued onto a line that a block of the read ends inside",
         std::string(65530, 'x') + kGood,
         {{1, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::Foreign}}},
        {"a score of a million digits",
         record("12/21/26 10:00:00", std::string(1 << 20, '7'), "1", "1") + kGood,
         {{6, 1, {6000, 5000, 1500}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::BadScore}}},
        {"line ends without CR",
         "x\n" + kHeader + "12/22/26 14:05:09\n" + kInteger + "1\n" + kDouble + "2\n" + kReal48 +
             "3\n \n",
         {{2, 1, {1, 2, 3}, "Прогон 22.12.2026 14:05:09"}},
         {{1, Reason::Foreign}}},
    };
    // These patterns put the month first: 01/02/27 is 2 January 2027, which the label shows as
    // 02.01.2027.
    const StampPatterns patterns = StampPatterns::cLocale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordHistory history = parseRecords(c.bytes, patterns);
        // An ASSERT, because the loop below indexes history.runs by the expected count. Its
        // failure ends the whole test, so the cases after it are not tried.
        ASSERT_EQ(history.runs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(history.runs[i].line, c.runs[i].line) << i;
            EXPECT_EQ(history.runs[i].place, c.runs[i].place) << i;
            EXPECT_EQ(history.runs[i].scores, c.runs[i].scores) << i;
            EXPECT_EQ(history.runs[i].label(), c.runs[i].label) << i;
        }
        EXPECT_EQ(history.skipped, c.skipped);
    }
}

// A header's stamp is split at each space that leaves a short date and time: one of a million
// spaces is read in one pass, and a line longer than 4096 bytes is kept only that far.
TEST(RecordReaderTest, AStampOfAnyLengthIsReadAndKeptShort) {
    const std::string spaces(1 << 20, ' ');
    // Of the 4096 bytes kept the header takes 15, which leaves 4081 for the stamp. With spaces
    // alone the date is empty and one space parts it from the time: 4080 bytes of time, and 3 for
    // the ellipsis in UTF-8. With 12/22/26 in front, the date and its space take 9, so the time
    // has 4072 + 3. The 100 KB date has no space to split at: the cut and its mark land in
    // dateText, and the time is empty.
    const struct {
        const char* name;
        std::string stamp;
        std::string dateText;
        std::size_t timeBytes;  // of timeText, its cut included
    } cases[] = {
        {"a million spaces", spaces, "", 4096 - 15 - 1 + 3},
        {"a million spaces between a date and a time", "12/22/26" + spaces + "14:05:09", "12/22/26",
         4096 - 15 - 9 + 3},
        {"a date of 100 KB", std::string(100'000, '7'), std::string(4096 - 15, '7') + "…", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordHistory history =
            parseRecords(record(c.stamp, "1", "2", "3"), StampPatterns::cLocale());
        ASSERT_EQ(history.runs.size(), 1u);
        const RecordedRun& run = history.runs[0];
        EXPECT_EQ(run.scores, (std::array<std::int64_t, 3>{1, 2, 3}));
        // This holds even where dateText is a whole 12/22/26: the 14:05:09 after the spaces lies
        // beyond the cut.
        EXPECT_FALSE(run.date);
        EXPECT_EQ(run.dateText, c.dateText);
        EXPECT_EQ(run.timeText.size(), c.timeBytes);
        if (c.timeBytes > 0) {
            EXPECT_TRUE(run.timeText.ends_with("…"));
        }
        // A header that is too long still opens a record, so the run keeps its scores and nothing
        // counts as skipped.
        EXPECT_TRUE(history.skipped.empty());
    }
}

// Bytes go in as Windows-1251 and texts come out as UTF-8. The stamp has three spaces, and the
// split falls at the last, so the date's text keeps its own two.
TEST(RecordReaderTest, TextsAreReadAsWindows1251) {
    const RecordHistory history = parseRecords(
        record(cp1251(U"22 дек 2026") + " 14:05:09", "1", "2", "3"), StampPatterns::cLocale());
    ASSERT_EQ(history.runs.size(), 1u);
    EXPECT_EQ(history.runs[0].dateText, "22 дек 2026");
    EXPECT_EQ(history.runs[0].timeText, "14:05:09");
}

// googletest builds a new fixture for each test, so no test sees another's file.
class ResultsFileReadTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a reader opens it. Opening truncates, which lets a loop write the same file once per case.
    void write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

    // Members are initialised in the order of declaration, and here each path needs the one before
    // it: dir comes from temporary, file from dir.
    const TemporaryDirectory temporary{"quorvel-reader"};
    const fs::path dir = temporary.path(), file = dir / "Quorvel.txt";
    const StampPatterns patterns = StampPatterns::cLocale();
};

// The integer score carries the record's number, which tells a test which runs it got. Both ends
// are included: 3001 to 3004 gives four records.
std::string numberedRecords(int first, int last) {
    std::string bytes;
    for (int i = first; i <= last; ++i)
        bytes += record("12/22/26 14:05:09", std::to_string(i), "2", "3");
    return bytes;
}

TEST_F(ResultsFileReadTest, TheLastRunsOfALongFileComeFromItsEnd) {
    write(numberedRecords(1, 5000));  // about 1.2 MB
    const RecordHistory last = readLastRecords(file, 10, patterns);
    ASSERT_EQ(last.runs.size(), 10u);
    // The last ten of 5000 are 4991 to 5000, oldest first.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(last.runs[i].scores[0], 4991 + int(i));
    // The file's start was never reached, so the runs go unnumbered.
    EXPECT_EQ(last.runs.front().place, 0u);
    EXPECT_TRUE(last.skipped.empty());

    const RecordHistory all = readRecords(file, patterns);
    ASSERT_EQ(all.runs.size(), 5000u);
    EXPECT_EQ(all.runs.back().line, 24996u);
}

TEST_F(ResultsFileReadTest, ATailThatNeedsNumbersIsNumberedFromTheStart) {
    write(numberedRecords(1, 3000) + "foreign\r\n" + numberedRecords(3001, 3004) +
          record("??", "9", "9", "9"));
    const RecordHistory last = readLastRecords(file, 3, patterns);
    ASSERT_EQ(last.runs.size(), 3u);
    EXPECT_EQ(last.runs[2].label(), "Прогон 3005");
    // Among records alone run 3005 would start at 3005 * 5 - 4 = 15021; the foreign line before it
    // makes that 15022.
    EXPECT_EQ(last.runs[2].line, 3005u * 5 - 4 + 1);
    EXPECT_TRUE(last.skipped.empty());  // the foreign line lies before the three runs

    // Six runs reach back to run 3000, which stands before the foreign line, so that line now lies
    // among them and is reported.
    const RecordHistory five = readLastRecords(file, 6, patterns);
    ASSERT_EQ(five.runs.size(), 6u);
    ASSERT_EQ(five.skipped.size(), 1u);
    EXPECT_EQ(five.skipped[0], (SkippedRecord{3000 * 5 + 1, Reason::Foreign}));
}

// What the end of the file gives is what the whole file's read ends with; where the last
// kTailBytes are not enough, the whole file is read, but never by the window's reach.
TEST_F(ResultsFileReadTest, TheRunsFromTheEndAreTheLastOfTheWholeRead) {
    // As long as the tail window itself: written after the last run, they fill it and leave no run
    // within its reach.
    const std::string lineEnds(kTailBytes, '\n');
    const struct {
        const char* name;
        std::string bytes;
        std::size_t count;
        bool wholeFile;  // whether WholeFileIfNeeded reads it all, numbering the runs
        std::size_t tailOnlyRuns;
        // Without a place, a run whose date is text is labelled by that text: Прогон xx/xx/xx
        // here.
        std::string newestTailOnlyLabel;
    } cases[] = {
        {"records only", numberedRecords(1, 2000), 10, false, 10, "Прогон 22.12.2026 14:05:09"},
        {"line ends after the last runs", numberedRecords(1, 20) + lineEnds, 10, true, 0, ""},
        {"a run whose date is text", numberedRecords(1, 2000) + record("xx/xx/xx", "1", "2", "3"),
         5, true, 5, "Прогон xx/xx/xx"},
        {"a damaged record among the last",
         numberedRecords(1, 2000) + "x\r\n" + numberedRecords(1, 2), 5, true, 5,
         "Прогон 22.12.2026 14:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        RecordHistory whole = readRecords(file, patterns);
        // Leaves the last count runs of the whole read as the expected answer. count must not
        // exceed the number of runs, or the iterator would fall before begin(); the smallest file
        // here has 20 runs for a count of 10.
        whole.runs.erase(whole.runs.begin(),
                         whole.runs.end() - static_cast<std::ptrdiff_t>(c.count));
        std::erase_if(whole.skipped,
                      [&](const SkippedRecord& s) { return s.line < whole.runs.front().line; });

        const RecordHistory last = readLastRecords(file, c.count, patterns);
        ASSERT_EQ(last.runs.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(last.runs[i].scores, whole.runs[i].scores) << i;
            EXPECT_EQ(last.runs[i].place, c.wholeFile ? whole.runs[i].place : 0) << i;
            EXPECT_EQ(last.runs[i].line, c.wholeFile ? whole.runs[i].line : 0) << i;
        }
        EXPECT_EQ(last.skipped, whole.skipped);

        const RecordHistory tail = readLastRecords(file, c.count, patterns, Reach::TailOnly);
        ASSERT_EQ(tail.runs.size(), c.tailOnlyRuns);
        // back() needs at least one run.
        if (c.tailOnlyRuns == 0) continue;
        EXPECT_EQ(tail.runs.back().scores, whole.runs.back().scores);
        EXPECT_EQ(tail.runs.back().place, 0u);
        EXPECT_EQ(tail.runs.back().label(), c.newestTailOnlyLabel);
    }
}

// 4 MB of line ends cost the old reader about 140 MB; read a line at a time, they cost a block.
// A child process measures it, so that nothing else this program did counts.
TEST_F(ResultsFileReadTest, ManyShortLinesCostNoMoreMemoryThanABlock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back";
#endif
    // The 4194304 line ends lie between the two records, so a reader has to pass them to find
    // both.
    write(numberedRecords(1, 1) + std::string(4 << 20, '\n') + numberedRecords(2, 2));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // On Linux ru_maxrss is in KiB and is a peak that does not fall again, so what counts is
        // its growth from before the first read.
        const auto peakKiB = [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            return usage.ru_maxrss;
        };
        const long before = peakKiB();
        bool right = readRecords(file, patterns).runs.size() == 2;
        // The tail has one run of the two: the whole file is read, keeping the last two.
        right = right && readLastRecords(file, 2, patterns).runs.size() == 2;
        // The exit status is what the child reports by. _exit leaves out the exit handlers and the
        // buffered output copied from the parent, which exit() would run and flush a second time.
        // The limit, 16 MiB, is for both reads together.
        _exit(right && peakKiB() - before < 16 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit; a child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Asking for more runs than there are is no error, and since the file's start was reached the runs
// are numbered. Asking for none gives none.
TEST_F(ResultsFileReadTest, AShortFileGivesWhatItHas) {
    write(numberedRecords(1, 3));
    const RecordHistory last = readLastRecords(file, 10, patterns);
    ASSERT_EQ(last.runs.size(), 3u);
    EXPECT_EQ(last.runs[0].place, 1u);
    EXPECT_TRUE(readLastRecords(file, 0, patterns).runs.empty());
}

TEST_F(ResultsFileReadTest, OnlyAnExistingRegularFileIsRead) {
    // A blocking open of a FIFO for reading waits for a writer, and this one has none: a reader
    // that opened it so would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        fs::path path;
        FileFailure::Kind kind;
    } cases[] = {
        {"missing", dir / "missing.txt", FileFailure::Kind::OpenFailed},
        {"a directory", dir, FileFailure::Kind::NotRegularFile},
        {"a FIFO without a writer", dir / "fifo", FileFailure::Kind::NotRegularFile},
        {"a character device", "/dev/null", FileFailure::Kind::NotRegularFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fromEnd : {false, true}) {
            try {
                fromEnd ? readLastRecords(c.path, 10, patterns) : readRecords(c.path, patterns);
                // Neither throws nor returns, so the remaining cases still run.
                ADD_FAILURE() << "read without an error";
            } catch (const RecordReadError& error) {
                EXPECT_EQ(error.failure().kind, c.kind);
                EXPECT_NE(std::string(error.what()).find(c.path.string()), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST_F(ResultsFileReadTest, TheReaderWaitsForAWriterThatHoldsTheLock) {
    write(numberedRecords(1, 1));
    // A flock lock belongs to the open file description, so it shuts out a reader that opens the
    // file anew, even in this same process. O_APPEND puts the second record after the first.
    const int writer = open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    // Taken before the appender starts and before the read, so the reader cannot get in ahead of
    // the append.
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    std::thread appender([&] {
        // Well below the 2 s after which a read fails as busy, as the next test expects.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string more = numberedRecords(2, 2);
        EXPECT_EQ(::write(writer, more.data(), more.size()), ssize_t(more.size()));
        flock(writer, LOCK_UN);
    });
    const RecordHistory history = readRecords(file, patterns);
    // The thread still uses the descriptor until it has unlocked it, so the join comes before the
    // close.
    appender.join();
    close(writer);
    EXPECT_EQ(history.runs.size(), 2u);  // never the file as it was before the append
}

TEST_F(ResultsFileReadTest, AWriterThatNeverLetsGoMakesTheReadFailAsBusy) {
    write(numberedRecords(1, 1));
    const int writer = open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    try {
        readRecords(file, patterns);
        ADD_FAILURE() << "read under another's exclusive lock";
    } catch (const RecordReadError& error) {
        // The lock is held through the whole read, so this test takes as long as the reader's
        // wait, the 2 s that the message names.
        EXPECT_EQ(error.what(), file.string() + ": занят другой программой дольше 2 с");
    }
    close(writer);
}

}  // namespace
