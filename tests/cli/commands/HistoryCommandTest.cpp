/*
 * Checks what the history command gives for a small Windows-1251 results log: the table, the bars,
 * the percentage change, the JSON form, the error messages and the exit statuses. The fixture
 * writes the same log before each test, three runs with one foreign line after the first, and a
 * test may then extend, overwrite or empty it before it calls run. The Outcome that comes back
 * holds the exit status and the text of both output streams, which the assertions compare. Several
 * expected line numbers, bar lengths and percentages follow from that log, so a change to SetUp or
 * record has to be carried into them.
 */
#include "cli/commands/HistoryCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/CommandHarness.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TerminalSafe.h"

// quorvel-cli history driven in this process on results files in a temporary directory.
namespace {

namespace fs = std::filesystem;

// Windows-1251 puts А..я (U+0410..U+044F) at C0..FF and keeps ASCII.
std::string cp1251(std::u32string_view text) {
    // Takes nothing but ASCII and А..я. For example Т, U+0422, becomes 0xC0 + 0x12 = 0xD2. A
    // letter outside the range, such as ё (U+0451), would give 0x101 and be cut to the byte 0x01.
    std::string out;
    for (char32_t c : text) out += static_cast<char>(c < 0x80 ? c : 0xc0 + (c - 0x410));
    return out;
}

std::string record(const std::string& stamp, int a, int b, int c) {
    // One record is five CR LF lines: the stamp, three scores and a line with a single space. The
    // line numbers that the tests expect rest on this count. The stamp is appended as raw bytes,
    // without cp1251, so a test can put any byte into the date.
    return cp1251(U"Тест выполнен: ") + stamp + "\r\n" +
           cp1251(U"Скорость арефметичесцих вычислений (32-битные вычисления): ") +
           std::to_string(a) + "\r\n" +
           cp1251(U"Скорость вычислений с плавающей точкой (64-битные вычисления): ") +
           std::to_string(b) + "\r\n" +
           cp1251(U"Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): ") +
           std::to_string(c) + "\r\n \r\n";
}

std::size_t characters(std::string_view text) {
    // Counts the bytes that do not continue a UTF-8 sequence, so a Cyrillic letter of two bytes or
    // a block of three counts as one. Comparing size() with a width in columns would fail on
    // nearly every Russian line.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class HistoryCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(file, std::ios::binary)
            << record("12/20/26 09:05:07", 6000, 4000, 2000) << "foreign\r\n"
            << record("12/21/26 14:05:09", 3000, 4400, 1000) << record("xx/xx/xx", 6300, 4200, 0);
    }

    const CommandRunner run{runHistoryCommand, "history"};
    const TemporaryDirectory temporary{"quorvel-history"};
    // Members are initialized in the order of their declaration, so temporary has to stand before
    // dir, and dir before file.
    const fs::path dir = temporary.path(), file = dir / "Quorvel.txt";
};

TEST_F(HistoryCommandTest, RunsScoresBarsAndTheChangeFitTheWidth) {
    for (const TestConsole layout :
         {TestConsole{80, true}, TestConsole{60, false}, TestConsole{120, true}}) {
        SCOPED_TRACE(layout.columns);
        const Outcome outcome = run({file.string()}, layout);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err,
                  "quorvel-cli history: строка 6 пропущена: посторонний текст, не "
                  "запись Quorvel\n");
        const std::vector<std::string> shown = lines(outcome.out);
        // The line with the path is left out, since its length depends on where the temporary
        // directory lies and not on the layout.
        for (const std::string& line : shown)
            if (!line.starts_with("Файл: ")) {
                EXPECT_LE(characters(line), layout.columns) << line;
            }

        // The highest score's bar fills the width left beside the stamp and the value; half
        // of it, half the bar; 0, none.
        const std::string block = layout.blocks ? "█" : "#";
        // 25 is the number, the date and the time with two spaces after each: 1 + 2 + 10 + 2 + 8 +
        // 2. 5 is a space and a score of four digits. That leaves 30 columns for the bar at a
        // width of 60, 50 at 80 and 90 at 120.
        const std::size_t full = layout.columns - 25 - 5;
        auto barOf = [&](const std::string& prefix) {
            // The table's rows begin with the same prefix, so a line also has to hold a block to
            // be taken for a bar. The first such line belongs to the 32-bit chart, which is
            // printed before the other two.
            const auto line = std::find_if(shown.begin(), shown.end(), [&](const std::string& l) {
                return l.starts_with(prefix) && l.find(block) != std::string::npos;
            });
            EXPECT_NE(line, shown.end()) << prefix;
            // EXPECT_NE records the failure and goes on, so this return is what keeps the loop
            // below from dereferencing end().
            if (line == shown.end()) return std::size_t{0};
            std::size_t count = 0;
            for (std::size_t at = 0; (at = line->find(block, at)) != std::string::npos;
                 at += block.size())
                ++count;
            return count;
        };
        // At 60 columns 30 * 6000 / 6300 is 28.57, which "#" can only show rounded, as 29: the
        // integer quotient 28 plus 1. With block characters the bar has 47 whole blocks at 80
        // columns, and the rest of 47.6 is a narrower character that barOf does not count.
        EXPECT_EQ(barOf("1  20.12.2026  09:05:07"), full * 6000 / 6300 + (layout.blocks ? 0 : 1));
        EXPECT_EQ(barOf("3  xx/xx/xx"), full);
        EXPECT_NE(std::find(shown.begin(), shown.end(),
                            "2  21.12.2026  14:05:09      3000      4400      1000"),
                  shown.end());
        // The change compares the first run with the last and passes over the one between: 6000 to
        // 6300 is +5.0 %, and 2000 to 0 below is -100.0 %.
        EXPECT_NE(outcome.out.find("ALU (целочисленные вычисления) (32 бита):          +5.0 %"),
                  std::string::npos)
            << outcome.out;
        EXPECT_NE(outcome.out.find("Вычисления с плавающей точкой в ALU (48 бит):    -100.0 %"),
                  std::string::npos);
    }
}

// The whole text byte for byte: the stamps' columns line up in the table and beside the bars,
// a run without a time leaves its column blank, and a score of 0 has no bar.
TEST_F(HistoryCommandTest, TheTextLinesUpItsColumns) {
    // Each chart is scaled to its own highest score, so the full bar belongs to run 3, then run 2,
    // then run 1. In the second chart at 60 columns, 4000 of 4400 gives 27.27 of 30 columns and
    // prints 27 signs, while 4200 gives 28.6 and prints 29.
    const struct {
        TestConsole layout;
        const char* afterThePath;
    } cases[] = {
        {{60, false},
         "Прогонов: 3, от первого к последнему\n"
         "\n"
         "№  Дата        Время      32 бита   64 бита    48 бит\n"
         "1  20.12.2026  09:05:07      6000      4000      2000\n"
         "2  21.12.2026  14:05:09      3000      4400      1000\n"
         "3  xx/xx/xx                  6300      4200         0\n"
         "\n"
         "ALU (целочисленные вычисления) (32 бита):\n"
         "1  20.12.2026  09:05:07  #############################  6000\n"
         "2  21.12.2026  14:05:09  ##############                 3000\n"
         "3  xx/xx/xx              ############################## 6300\n"
         "\n"
         "FPU (вычисления с плавающей точкой) (64 бита):\n"
         "1  20.12.2026  09:05:07  ###########################    4000\n"
         "2  21.12.2026  14:05:09  ############################## 4400\n"
         "3  xx/xx/xx              #############################  4200\n"
         "\n"
         "Вычисления с плавающей точкой в ALU (48 бит):\n"
         "1  20.12.2026  09:05:07  ############################## 2000\n"
         "2  21.12.2026  14:05:09  ###############                1000\n"
         "3  xx/xx/xx                                                0\n"
         "\n"
         "Изменение от первого прогона к последнему:\n"
         "ALU (целочисленные вычисления) (32 бита):          +5.0 %\n"
         "FPU (вычисления с плавающей точкой) (64 бита):     +5.0 %\n"
         "Вычисления с плавающей точкой в ALU (48 бит):    -100.0 %\n"},
        {{80, true},
         "Прогонов: 3, от первого к последнему\n"
         "\n"
         "№  Дата        Время      32 бита   64 бита    48 бит\n"
         "1  20.12.2026  09:05:07      6000      4000      2000\n"
         "2  21.12.2026  14:05:09      3000      4400      1000\n"
         "3  xx/xx/xx                  6300      4200         0\n"
         "\n"
         "ALU (целочисленные вычисления) (32 бита):\n"
         "1  20.12.2026  09:05:07  ███████████████████████████████████████████████▋   6000\n"
         "2  21.12.2026  14:05:09  ███████████████████████▊                           3000\n"
         "3  xx/xx/xx              ██████████████████████████████████████████████████ 6300\n"
         "\n"
         "FPU (вычисления с плавающей точкой) (64 бита):\n"
         "1  20.12.2026  09:05:07  █████████████████████████████████████████████▌     4000\n"
         "2  21.12.2026  14:05:09  ██████████████████████████████████████████████████ 4400\n"
         "3  xx/xx/xx              ███████████████████████████████████████████████▊   4200\n"
         "\n"
         "Вычисления с плавающей точкой в ALU (48 бит):\n"
         "1  20.12.2026  09:05:07  ██████████████████████████████████████████████████ 2000\n"
         "2  21.12.2026  14:05:09  █████████████████████████                          1000\n"
         "3  xx/xx/xx                                                                    0\n"
         "\n"
         "Изменение от первого прогона к последнему:\n"
         "ALU (целочисленные вычисления) (32 бита):          +5.0 %\n"
         "FPU (вычисления с плавающей точкой) (64 бита):     +5.0 %\n"
         "Вычисления с плавающей точкой в ALU (48 бит):    -100.0 %\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run({file.string()}, c.layout);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The path differs from one temporary directory to another, so its line is built here and
        // the table of cases begins after it.
        EXPECT_EQ(outcome.out, "Файл: " + file.string() + "\n" + c.afterThePath)
            << c.layout.columns;
    }
}

TEST_F(HistoryCommandTest, JsonListsTheRunsAndWhatWasSkipped) {
    const Outcome outcome = run({"--json", file.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const nlohmann::json json = nlohmann::json::parse(outcome.out);
    ASSERT_EQ(json["runs"].size(), 3u);
    EXPECT_EQ(json["runs"][0],
              nlohmann::json::parse(R"({"place": 1, "line": 1, "date": "2026-12-20",
                  "time": "09:05:07", "date_text": "12/20/26", "time_text": "09:05:07",
                  "scores": {"integer": 6000, "double": 4000, "real48": 2000}})"));
    // A stamp that cannot be read as a date gives null, while its text is still kept in date_text.
    EXPECT_EQ(json["runs"][2]["date"], nullptr);
    EXPECT_EQ(json["runs"][2]["date_text"], "xx/xx/xx");
    EXPECT_EQ(json["skipped"], nlohmann::json::parse(R"([{"line": 6, "reason": "foreign"}])"));

    // The place is counted over the whole file, so the last run alone is still number 3 and not 1.
    // The foreign line stands before that run and is not listed as skipped.
    const nlohmann::json last = nlohmann::json::parse(run({"--json", "--last", "1", file}).out);
    ASSERT_EQ(last["runs"].size(), 1u);
    EXPECT_EQ(last["runs"][0]["place"], 3);
    EXPECT_TRUE(last["skipped"].empty());
}

// One date that no pattern reads, of 100 KB, is cut to its column and widens no row.
TEST_F(HistoryCommandTest, ALongDateIsCutToItsColumn) {
    // Opened for appending, so this becomes a fourth run after those of SetUp. The space ends the
    // run of sevens and sets the time apart from it.
    std::ofstream(file, std::ios::binary | std::ios::app)
        << record(std::string(100'000, '7') + " 14:05:09", 6100, 4100, 2100);
    const Outcome outcome = run({file.string()}, {80, true});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::size_t widest = 0;
    for (const std::string& line : lines(outcome.out)) widest = std::max(widest, characters(line));
    EXPECT_LE(widest, 80u) << outcome.out;
    EXPECT_NE(outcome.out.find(std::string(23, '7') + "…"), std::string::npos) << outcome.out;
}

// The file is anyone's to edit: a date that holds an escape sequence is shown, never obeyed.
// Windows-1251 judges its own bytes: 0x1B and 0x07 are ESC and BEL there too, but 0x9B is
// "›" (U+203A), a sign that stays.
TEST_F(HistoryCommandTest, ControlCharactersOfADateAreShownAsQuestionMarks) {
    // shown is the date as the text output prints it, and read is what parsing the JSON gives
    // back. The literal is split after \x9B because a hex escape takes every hex digit that
    // follows, and the 2 would become part of it.
    const struct {
        const char* name;
        std::string bytes, shown, read;
    } cases[] = {
        {"clearing the screen", "\x1B[2J", "?[2J", "\033[2J"},
        {"retitling the terminal", "\x1B]0;owned\x07", "?]0;owned?", "\033]0;owned\a"},
        {"Windows-1251's 0x9B",
         "\x9B"
         "2J",
         "\u203A"
         "2J",
         "\u203A"
         "2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening without app empties the file first, so this record is run 1, and the "1  "
        // searched for below ties the match to the start of its date column.
        std::ofstream(file, std::ios::binary) << record(c.bytes + " 14:05:09", 6100, 4100, 2100);
        const Outcome text = run({file.string()});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(steeringByte(text.out), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("1  " + c.shown + " "), std::string::npos) << text.out;

        const Outcome json = run({"--json", file.string()});
        ASSERT_EQ(json.status, 0) << json.err;
        // The raw JSON has to be free of such bytes, yet the parsed value below equals the
        // original control characters: they are escaped there, not replaced as in the text.
        EXPECT_EQ(steeringByte(json.out), std::string::npos) << json.out;
        EXPECT_EQ(nlohmann::json::parse(json.out)["runs"][0]["date_text"], c.read);
    }
}

TEST_F(HistoryCommandTest, TheDefaultIsQuorvelTxtInTheCurrentDirectory) {
    const fs::path saved = fs::current_path();
    // The current directory belongs to the whole process. It is restored before the first
    // expectation, so the tests that follow do not run inside this one's directory.
    fs::current_path(dir);
    const Outcome outcome = run({});
    fs::current_path(saved);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.out.starts_with("Файл: Quorvel.txt\nПрогонов: 3,")) << outcome.out;
}

TEST_F(HistoryCommandTest, AnEmptyFileHasNoRuns) {
    std::ofstream(file, std::ios::binary | std::ios::trunc);
    const Outcome outcome = run({file.string()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "В «" + file.string() + "» нет ни одного прогона.\n");
}

TEST_F(HistoryCommandTest, AFileThatCannotBeReadIsOneLineAndExitFive) {
    // A directory is tried beside the missing file: it exists, but has no contents to read as a
    // file.
    for (const fs::path& path : {dir / "missing.txt", dir}) {
        const Outcome outcome = run({path.string()});
        EXPECT_EQ(outcome.status, 5);
        EXPECT_TRUE(outcome.out.empty());
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_NE(outcome.err.find(path.string()), std::string::npos);
    }
}

TEST_F(HistoryCommandTest, ABadCommandLineIsExitTwo) {
    // In turn: a count of zero, an unknown option, two files where one is taken, and an option
    // without its value. Each case needs at least one argument, because arguments[0] labels a
    // failure.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--last", "0"}, {"--frobnicate"}, {"a", "b"}, {"--last"}}) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments[0];
        EXPECT_TRUE(outcome.err.starts_with("quorvel-cli history: ")) << outcome.err;
        // The fault and where to read more, not the whole usage.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with("\nПодробнее: quorvel-cli history --help\n"))
            << outcome.err;
    }
    EXPECT_EQ(run({"--help"}).out, historyUsage());
}

}  // namespace
