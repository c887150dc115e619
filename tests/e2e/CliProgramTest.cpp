/*
 * Starts the built quorvel-cli as a child process and judges it from outside: exit status,
 * standard output, standard error and the files it leaves. runCli goes through startCli and
 * waitFor, then reads both streams back from files in a directory of their own, while the signal
 * tests call those two themselves so that they can act between start and exit. A Launch changes
 * the child's environment or makes its output fail. Expected text is written in UTF-8 and
 * converted by encode for locales with another character set; the records file is decoded from
 * Windows-1251 before it is compared.
 */
#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/Outcome.h"
#include "tests/support/TemporaryDirectory.h"

// quorvel-cli as a user starts it: a child process (it raises its own priority), its current
// directory a fresh temporary directory (it writes "Quorvel.txt" there). Real runs take a
// second or two each, so there are few of them.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which is what a run whose output was not
// captured yields for "out".
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the program's standard output goes: a file the test reads, or somewhere it is lost.
enum class Stdout { Captured, FullDisk, Closed, ReaderGone };

struct Launch {
    std::vector<std::string> env;  // NAME=value, replacing the test's own NAME
    Stdout out = Stdout::Captured;
};

// Each name is compared together with its '=', so a change to LANG= leaves LANGUAGE= alone.
// Inherited entries that a change names are dropped before the changes are appended, since a name
// listed twice would leave it to the child which value it finds.
std::vector<std::string> environment(const std::vector<std::string>& changes) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
            return variable.substr(0, variable.find('=') + 1) == c.substr(0, c.find('=') + 1);
        });
        if (!replaced) all.emplace_back(variable);
    }
    all.insert(all.end(), changes.begin(), changes.end());
    return all;
}

// Builds the null-terminated array that posix_spawn takes for arguments and environment. The
// pointers borrow the strings' own buffers, so the vector passed in must outlive the call and stay
// unmodified; taking it by non-const reference also keeps a temporary from being passed.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts the program in dir, its standard error (and a captured output) in files of outputDir.
pid_t startCli(const std::vector<std::string>& args, const fs::path& dir, const fs::path& outputDir,
               const Launch& launch = {}) {
    const std::string outPath = outputDir / "out", errPath = outputDir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads standard input meets the end of file at once instead of waiting on the
    // terminal of the test.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int pipeEnds[2] = {-1, -1};
    switch (launch.out) {
        case Stdout::Captured:
            // Nothing is truncated here, so outputDir has to be fresh for each start: a shorter
            // output would otherwise keep the tail of an earlier one.
            posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT,
                                             0600);
            break;
        case Stdout::FullDisk:
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
            break;
        case Stdout::Closed:
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
        case Stdout::ReaderGone:
            // With the read end closed before the child starts, its first write meets a pipe
            // without a reader. O_CLOEXEC keeps the original write end out of the child, while the
            // copy made by dup2 on descriptor 1 does not inherit the flag and stays open.
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
            close(pipeEnds[0]);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
            break;
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    // File actions run in the order they were added, so the output files are opened relative to
    // the test's own directory and the program then starts in dir. A relative QUORVEL_CLI would be
    // looked up from dir, because the exec comes after this step.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<std::string> all{QUORVEL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env = environment(launch.env);
    pid_t pid = 0;
    // posix_spawn returns the error number and does not report through errno.
    const int spawned = posix_spawn(&pid, QUORVEL_CLI, &actions, nullptr, pointers(all).data(),
                                    pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has no use for its copy of the write end; it is closed before the check below so
    // that a failed start does not leak it.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " QUORVEL_CLI);
    return pid;
}

// The exit status, or -1 when the program did not exit normally.
int waitFor(pid_t pid) {
    int wait = 0;
    while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}

Outcome runCli(const std::vector<std::string>& args, const fs::path& dir,
               const Launch& launch = {}) {
    // Apart from dir, which must hold only what the program writes.
    const TemporaryDirectory output;
    const int status = waitFor(startCli(args, dir, output.path(), launch));
    return {status, readAll(output.path() / "out"), readAll(output.path() / "err")};
}

std::string fromWindows1251(const std::string& bytes) {
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    // Two bytes of room for each input byte: ASCII takes one byte in UTF-8 and a Cyrillic letter
    // two. The unused part is cut off below by what iconv left in outLeft.
    std::string out(bytes.size() * 2, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) return "<not Windows-1251>";
    out.resize(out.size() - outLeft);
    return out;
}

// Splits at CR LF and makes a missing final one visible: "a\r\nb" gives "a" and "<no CR LF>b",
// while "a\r\n" gives just "a" and an empty text gives no lines. A lone LF does not split, so
// records with the wrong line ends change the count of lines.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start != text.size()) lines.push_back("<no CR LF>" + text.substr(start));
    return lines;
}

struct BadCase {
    std::vector<std::string> args;
    std::string named;  // what the error line must name
};

void PrintTo(const BadCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << '\'' << arg << "' ";
}

class BadCommandLineTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLineTest, OneLineErrorThenWhereTheUsageIsAndNothingRun) {
    const TemporaryDirectory dir;
    const Outcome o = runCli(GetParam().args, dir.path());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    const auto firstEnd = o.err.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << o.err;
    const std::string error = o.err.substr(0, firstEnd);
    EXPECT_TRUE(error.starts_with("quorvel-cli: ")) << error;
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
    // Counted in bytes, where a Cyrillic letter is two. The case with 100000 letters x puts this
    // bound to use: the prefix of 13 bytes, 32 through the opening quote, 59 letters and 5 for the
    // ellipsis and closing quote come to 109.
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
    EXPECT_EQ(o.err.substr(firstEnd + 1), "Подробнее: quorvel-cli --help\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The second member is a part of the error line, not the whole of it. 4294967296 is 2 to the power
// 32, one more than an unsigned 32-bit number holds, and must be refused, not wrapped to 0. After
// a bare -- an option is taken as a plain argument, hence the complaint about --no-log. The cases
// with CPU 4095 and 4096 threads count on a machine with fewer CPUs than that.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    testing::Values(
        BadCase{{"--bogus"}, "неизвестный параметр «--bogus»"},
        BadCase{{"-x"}, "неизвестный параметр «-x»"},
        BadCase{{"--json=yes"}, "«--json» не принимает значения"},
        BadCase{{"--re", "1"}, "неоднозначный параметр «--re» (--reference, --repeat)"},
        BadCase{{"--reference"}, "параметру «--reference» нужно значение"},
        BadCase{{"--json", "--repeat"}, "параметру «--repeat» нужно значение"},
        BadCase{{"--reference", "4"}, "нет эталонного процессора «4»"},
        BadCase{{"--reference", "amd k6-2 450"}, "«amd k6-2 450»"},
        BadCase{{"--reference="}, "нет эталонного процессора «»"},
        BadCase{{"--repeat", "0"}, "--repeat: нужно целое число от 1"},
        BadCase{{"--repeat", "-3"}, "а не «-3»"}, BadCase{{"--repeat", "two"}, "а не «two»"},
        BadCase{{"--repeat", "2x"}, "а не «2x»"},
        BadCase{{"--repeat", "4294967296"}, "а не «4294967296»"},
        BadCase{{"now"}, "лишний аргумент «now»"},
        BadCase{{"--json", "--", "--no-log"}, "лишний аргумент «--no-log»"},
        BadCase{{"--json", "--format", "prometheus"},
                "выбраны два формата вывода: «json» и «prometheus»"},
        BadCase{{"--format=text", "--json"}, "выбраны два формата вывода: «text» и «json»"},
        BadCase{{"--format", "xml"}, "--format: нет формата «xml»"},
        BadCase{{"--push", "ftp://gw/"}, "--push: нужен URL с http:// или https://"},
        BadCase{{"--push="}, "--push: неверный URL"},
        BadCase{{"--host-name="}, "--host-name: имя не может быть пустым"},
        BadCase{{"--output", ""}, "--output: нужно имя файла"},

        BadCase{{std::string(100000, 'x')}, "лишний аргумент «" + std::string(59, 'x') + "…»"},
        BadCase{{"--cpu", "4095"}, "--cpu: нет логического ЦП 4095 среди работающих"},
        BadCase{{"--cpu", "one"}, "--cpu: нужен номер логического ЦП, а не «one»"},
        BadCase{{"--threads", "0"}, "--threads: нужно число потоков от 1 или all"},
        BadCase{{"--threads", "4096"}, "потоков больше, чем работающих ЦП"},
        BadCase{{"--each-cpu", "--threads", "all"}, "исключают друг друга"},
        BadCase{{"--threads", "2", "--repeat", "3"}, "--threads не сочетается с --repeat"}));

TEST(Program, HelpAndVersion) {
    const TemporaryDirectory dir;
    const Outcome help = runCli({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Использование: quorvel-cli [ПАРАМЕТРЫ]\n")) << help.out;
    EXPECT_NE(help.out.find("--reference N|ИМЯ"), std::string::npos);
    EXPECT_NE(help.out.find("3  Intel Pentium4 3000 HT"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Outcome version = runCli({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorvel-cli " QUORVEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ASSERT_TRUE leaves just this helper, not the calling test, and it has to come first: operator[]
// on a const object needs the key to exist.
void expectScoreObject(const nlohmann::json& scores) {
    for (const char* key : {"integer", "double", "real48"}) {
        ASSERT_TRUE(scores.contains(key)) << scores;
        EXPECT_TRUE(scores[key].is_number_integer()) << scores;
        EXPECT_GT(scores[key].get<std::int64_t>(), 0) << scores;
    }
}

// A run is accepted once it has lasted a second, or at k = 250 however short it was. So 0.4 s at k
// = 10 would fail here, while 0.4 s at k = 250 passes.
void expectAcceptedRun(const nlohmann::json& run) {
    const int k = run["k"].get<int>();
    EXPECT_TRUE(k == 2 || k == 10 || k == 50 || k == 250) << run;
    EXPECT_TRUE(run["elapsed_seconds"].get<double>() >= 1.0 || k == 250) << run;
}

TEST(Program, JsonRunAppendsOneRecordOfItsScores) {
    const TemporaryDirectory dir;
    const Outcome o = runCli({"--json"}, dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("прогон принят"), std::string::npos) << o.err;

    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["version"], QUORVEL_VERSION);
    for (const char* key : {"model", "governor"})
        EXPECT_TRUE(json["cpu"][key].is_string() || json["cpu"][key].is_null()) << json["cpu"];
    expectAcceptedRun(json);
    expectScoreObject(json["scores"]);
    // The priority the program took: the normal class, and as root the lowest nice value.
    const auto& conditions = json["conditions"];
    EXPECT_EQ(conditions["scheduling"]["policy"], "SCHED_OTHER") << conditions;
    if (geteuid() == 0) {
        EXPECT_EQ(conditions["scheduling"]["nice"], -20) << conditions;
    }
    for (const char* kernel : {"integer", "double", "real48"})
        EXPECT_TRUE(conditions["kernels"][kernel]["cpu_start"].is_number_integer()) << conditions;
    EXPECT_TRUE(json["warnings"].is_array());
    // A lone run appears twice in the JSON, at the top level and as runs[0], and the two must
    // agree.
    EXPECT_EQ(json["runs"][0]["conditions"]["scheduling"], conditions["scheduling"]);
    EXPECT_EQ(json["reference"], nlohmann::json::parse(R"({"name": "AMD K6-2 450",
        "scores": {"integer": 654, "double": 336, "real48": 67}})"));
    EXPECT_EQ(json["log"]["written"], true);
    EXPECT_EQ(json["log"]["path"], (dir.path() / "Quorvel.txt").string());
    EXPECT_TRUE(json["log"]["code"].is_null());
    EXPECT_TRUE(json["log"]["error"].is_null());

    const std::string bytes = readAll(dir.path() / "Quorvel.txt");
    const std::vector<std::string> lines = crlfLines(fromWindows1251(bytes));
    // One record is five lines: the time, three scores and a line of a single space that closes
    // it. If the last CR LF were missing, the fifth line would carry the marker of crlfLines and
    // fail the comparison below.
    ASSERT_EQ(lines.size(), 5u) << fromWindows1251(bytes);
    EXPECT_TRUE(lines[0].starts_with("Тест выполнен: ")) << lines[0];
    const auto& scores = json["scores"];
    EXPECT_EQ(lines[1], "Скорость арефметичесцих вычислений (32-битные вычисления): " +
                            std::to_string(scores["integer"].get<std::int64_t>()));
    EXPECT_EQ(lines[2], "Скорость вычислений с плавающей точкой (64-битные вычисления): " +
                            std::to_string(scores["double"].get<std::int64_t>()));
    EXPECT_EQ(lines[3], "Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): " +
                            std::to_string(scores["real48"].get<std::int64_t>()));
    EXPECT_EQ(lines[4], " ");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Program, NoLogRunWritesNothing) {
    const TemporaryDirectory dir;
    const Outcome o = runCli({"--no-log", "--reference", "Intel Pentium4 3000 HT"}, dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* text : {"ALU (целочисленные вычисления) (32 бита):",
                             "FPU (вычисления с плавающей точкой) (64 бита):",
                             "Вычисления с плавающей точкой в ALU (48 бит):",
                             "Эталонный процессор: Intel Pentium4 3000 HT", "2978", "--no-log"})
        EXPECT_NE(o.out.find(text), std::string::npos) << text << '\n' << o.out;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A directory where the file should be: no record can be written, whatever the user's rights.
TEST(Program, UnwritableRecordsAreWarningsAndTheRunsStillCount) {
    const TemporaryDirectory dir;
    fs::create_directory(dir.path() / "Quorvel.txt");
    const Outcome o = runCli({"--json", "--repeat", "2"}, dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string warning = "quorvel-cli: предупреждение: запись не добавлена в " +
                                (dir.path() / "Quorvel.txt").string() + ": не удалось открыть: ";
    const auto first = o.err.find(warning);
    ASSERT_NE(first, std::string::npos) << o.err;
    // Searching on from first + 1 finds a second warning, so both runs tried to write and the
    // first failure did not end the series.
    EXPECT_NE(o.err.find(warning, first + 1), std::string::npos) << o.err;

    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["log"]["written"], false);
    // The code is a fixed word for programs to test, while the error text goes on in the system's
    // own words, so just its beginning is checked.
    EXPECT_EQ(json["log"]["code"], "open_failed");
    EXPECT_TRUE(json["log"]["error"].get<std::string>().starts_with("не удалось открыть: "));
    ASSERT_EQ(json["runs"].size(), 2u);
    for (const auto& run : json["runs"]) {
        expectAcceptedRun(run);
        expectScoreObject(run["scores"]);
        EXPECT_EQ(run["log"]["written"], false);
    }
    for (const char* key : {"integer", "double", "real48"}) {
        const auto& summary = json["summary"][key];
        EXPECT_LE(summary["minimum"], summary["median"]) << summary;
        EXPECT_LE(summary["median"], summary["maximum"]) << summary;
        EXPECT_TRUE(summary["coefficient_of_variation"].is_number()) << summary;
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "Quorvel.txt"));
}

// Locales compiled for the tests (see tests/make-test-locales.sh).
std::vector<std::string> inLocale(const std::string& locale) {
    // LOCPATH sends the C library to the test locales, LC_ALL overrides the other locale
    // variables, and LANGUAGE is emptied because an inherited list of languages could otherwise
    // choose the translations.
    return {"LOCPATH=" QUORVEL_TEST_LOCALES, "LC_ALL=" + locale, "LANGUAGE="};
}

bool haveLocale(const std::string& locale) {
    return locale == "C" || fs::is_directory(fs::path(QUORVEL_TEST_LOCALES) / locale);
}

// An empty charset means the text stays UTF-8. Otherwise the target here is a single-byte set, so
// twice the input is more than enough room and the rest is cut off.
std::string encode(const std::string& utf8, const std::string& charset) {
    if (charset.empty()) return utf8;
    const iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Program, HumanTextIsInTheLocalesCharsetWhereItHasCyrillicLetters) {
    // The Latin-1 and C locales have no Cyrillic letters, so for them the program is expected to
    // stay with UTF-8, the same as in ru_RU.UTF-8.
    const struct {
        const char* locale;
        const char* charset;  // empty: UTF-8
    } cases[] = {
        {"ru_RU.CP1251", "WINDOWS-1251"},   {"ru_RU.KOI8-R", "KOI8-R"},
        {"ru_RU.ISO-8859-5", "ISO-8859-5"}, {"ru_RU.UTF-8", ""},
        {"de_DE.ISO-8859-1", ""},           {"C", ""},
    };
    const TemporaryDirectory dir;
    std::ofstream(dir.path() / "Quorvel.txt");  // no records: the history says so
    for (const auto& c : cases) {
        ASSERT_TRUE(haveLocale(c.locale)) << "test locale " << c.locale << " was not compiled";
        const Outcome help = runCli({"--help"}, dir.path(), {inLocale(c.locale)});
        EXPECT_EQ(help.status, 0) << c.locale;
        EXPECT_TRUE(
            help.out.starts_with(encode("Использование: quorvel-cli [ПАРАМЕТРЫ]\n", c.charset)))
            << c.locale << ": " << help.out.substr(0, 80);
        const Outcome history = runCli({"history"}, dir.path(), {inLocale(c.locale)});
        EXPECT_NE(history.out.find(encode("нет ни одного прогона.\n", c.charset)),
                  std::string::npos)
            << c.locale << ": " << history.out;
        // The expected text stops before the opening quote «, a character that KOI8-R and
        // ISO-8859-5 do not have.
        const Outcome bad = runCli({"--bogus"}, dir.path(), {inLocale(c.locale)});
        EXPECT_TRUE(bad.err.starts_with(encode("quorvel-cli: неизвестный параметр ", c.charset)))
            << c.locale << ": " << bad.err.substr(0, 80);
    }
}

// The C library's own words for an errno in the C locale: what a program says that finds no
// translation of them.
std::string untranslatedMessage(int error) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // Copied into a string before the locale is freed, as the text strerror_l returns may not
    // outlive it.
    std::string message = strerror_l(error, c);
    freelocale(c);
    return message;
}

// The system's part of a message is Russian like the rest wherever the system has a Russian
// locale, whichever locale the user runs in; untranslated only where it has none.
TEST(Program, TheSystemsMessagesAreRussianWhereTheSystemHasARussianLocale) {
    const TemporaryDirectory dir, noLocales;
    const std::string russian = ": не удалось открыть: Нет такого файла или каталога\n";
    const std::string untranslated = ": не удалось открыть: " + untranslatedMessage(ENOENT) + "\n";
    const std::string missing = (dir.path() / "missing.json").string();
    const struct {
        std::vector<std::string> env;
        std::string reason;
    } cases[] = {
        {inLocale("ru_RU.UTF-8"), russian},
        {inLocale("C"), russian},
        {inLocale("ja_JP.UTF-8"), russian},
        {{"LOCPATH=" QUORVEL_TEST_LOCALES, "LC_ALL=", "LC_MESSAGES=C", "LANG=ru_RU.UTF-8",
          "LANGUAGE="},
         russian},
        // With LOCPATH set the C library leaves the locale archive, where locale-gen puts
        // ru_RU.UTF-8, unread: a system without a Russian locale even on a Russian desktop.
        {{"LOCPATH=" + noLocales.path().string(), "LC_ALL=C", "LANGUAGE="}, untranslated},
    };
    // An empty LC_ALL counts as unset, so in that case LC_MESSAGES=C decides the language of
    // messages over LANG=ru_RU.UTF-8, and Russian is still expected.
    for (const auto& c : cases) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"history", missing}, {"compare", missing, missing}}) {
            const Outcome o = runCli(args, dir.path(), {c.env});
            EXPECT_EQ(o.status, 5) << c.env[1];
            EXPECT_EQ(o.err, "quorvel-cli " + args[0] + ": " + missing + c.reason) << c.env[1];
        }
    }
}

// A reason in the user's language and character set on the terminal, while the JSON keeps
// UTF-8 and the stable code.
TEST(Program, InAWindows1251LocaleTheReasonIsRussianAndTheJsonStaysUtf8) {
    ASSERT_TRUE(haveLocale("ru_RU.CP1251"));
    const TemporaryDirectory dir;
    fs::create_directory(dir.path() / "Quorvel.txt");
    const Outcome o = runCli({"--json"}, dir.path(), {inLocale("ru_RU.CP1251")});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string reason = "не удалось открыть: Это каталог";
    EXPECT_NE(o.err.find(encode(
                  "запись не добавлена в " + (dir.path() / "Quorvel.txt").string() + ": " + reason,
                  "WINDOWS-1251")),
              std::string::npos)
        << o.err;
    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["log"]["code"], "open_failed");
    EXPECT_EQ(json["log"]["error"], reason);
}

TEST(Program, ALostStandardOutputExitsSix) {
    const TemporaryDirectory dir;
    // The cases lose the output at different points: on a direct write, on a write after
    // conversion, and after a whole run, where having finished the run must not turn the status
    // into 0.
    const struct {
        const char* name;
        Stdout out;
        std::vector<std::string> args;
        const char* locale;  // a Windows-1251 one converts on the way out
    } cases[] = {
        {"full disk", Stdout::FullDisk, {"--help"}, "C"},
        {"closed", Stdout::Closed, {"--version"}, "C"},
        {"reader gone", Stdout::ReaderGone, {"--help"}, "C"},
        {"full disk, converted", Stdout::FullDisk, {"--help"}, "ru_RU.CP1251"},
        {"reader gone, converted", Stdout::ReaderGone, {"--help"}, "ru_RU.CP1251"},
        {"full disk after a run", Stdout::FullDisk, {"--no-log", "--json"}, "C"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(haveLocale(c.locale)) << c.locale;
        const Outcome o = runCli(c.args, dir.path(), {inLocale(c.locale), c.out});
        // SIGPIPE would by default kill a program that writes to a pipe without a reader, and
        // waitFor would then give -1; a 6 means that the program lived to report the failure.
        EXPECT_EQ(o.status, 6) << c.name;
        EXPECT_NE(o.err.find(encode("quorvel-cli: не удалось вывести результат\n",
                                    c.locale == std::string("C") ? "" : "WINDOWS-1251")),
                  std::string::npos)
            << c.name << ": " << o.err;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Waits until the program's standard error holds text (a line it prints at a known moment).
bool waitForOutput(const fs::path& errPath, const std::string& text) {
    // The steady clock keeps the limit right when the system time is changed. Reaching it returns
    // false and does not throw, so the caller still gets to stop its child.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(errPath).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(Program, AStopSignalDuringTheOnlyRunWritesNothing) {
    const TemporaryDirectory dir, output;
    const pid_t pid = startCli({}, dir.path(), output.path());
    // The result is asserted after the signal and the wait, because an ASSERT here would leave the
    // child running on its own.
    const bool started = waitForOutput(output.path() / "err", "прогон начат");
    kill(pid, SIGINT);
    // 128 + 2, the number of SIGINT, as an exit status. waitFor gives -1 for a program that a
    // signal killed, so this also shows that it exited by itself.
    EXPECT_EQ(waitFor(pid), 130);
    ASSERT_TRUE(started);
    EXPECT_EQ(readAll(output.path() / "out"), "");
    EXPECT_NE(readAll(output.path() / "err").find("остановлено сигналом SIGINT"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Program, AStopSignalDuringRepeatsReportsTheFinishedRunsWithTheirWholeRecords) {
    const TemporaryDirectory dir, output;
    // Fifty runs leave time for the signal to arrive with some finished and others still to come;
    // the bounds on runs below depend on it.
    const pid_t pid = startCli({"--json", "--repeat", "50"}, dir.path(), output.path());
    const bool accepted = waitForOutput(output.path() / "err", "прогон 1 из 50 принят");
    kill(pid, SIGTERM);
    // 128 + 15, the number of SIGTERM.
    EXPECT_EQ(waitFor(pid), 143);
    ASSERT_TRUE(accepted);

    const auto json = nlohmann::json::parse(readAll(output.path() / "out"));
    const std::size_t runs = json["runs"].size();
    EXPECT_GE(runs, 1u);
    EXPECT_LT(runs, 50u);
    const std::vector<std::string> lines =
        crlfLines(fromWindows1251(readAll(dir.path() / "Quorvel.txt")));
    // A run cut short by the signal must leave neither a part of a record nor an entry in runs.
    ASSERT_EQ(lines.size(), 5 * runs);
    for (std::size_t run = 0; run < runs; ++run) {
        EXPECT_TRUE(lines[5 * run].starts_with("Тест выполнен: ")) << lines[5 * run];
        EXPECT_EQ(lines[5 * run + 3],
                  "Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): " +
                      std::to_string(json["runs"][run]["scores"]["real48"].get<std::int64_t>()));
        EXPECT_EQ(lines[5 * run + 4], " ");
    }
}

// --cpu pins the run: every kernel starts and ends on that CPU, and the record is written.
TEST(Program, CpuPinsAnOrdinaryRun) {
    const TemporaryDirectory dir;
    // Needs a machine on which logical CPU 1 is online; otherwise the program would refuse the
    // argument with status 2.
    const Outcome o = runCli({"--cpu", "1", "--json"}, dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    const auto json = nlohmann::json::parse(o.out);
    for (const char* kernel : {"integer", "double", "real48"}) {
        EXPECT_EQ(json["conditions"]["kernels"][kernel]["cpu_start"], 1) << kernel;
        EXPECT_EQ(json["conditions"]["kernels"][kernel]["cpu_end"], 1) << kernel;
    }
    EXPECT_EQ(json["log"]["written"], true);
    EXPECT_TRUE(fs::exists(dir.path() / "Quorvel.txt"));
}

// SIGINT while the threads run: what finished is printed, and the status says interrupted.
TEST(Program, AStopSignalDuringTheThreadsPrintsWhatFinished) {
    const TemporaryDirectory dir, output;
    // Needs two online CPUs, since more threads than CPUs is an error of the command line.
    const pid_t pid = startCli({"--threads", "2"}, dir.path(), output.path());
    const bool started = waitForOutput(output.path() / "err", "потоков сразу");
    kill(pid, SIGINT);
    EXPECT_EQ(waitFor(pid), 130);
    ASSERT_TRUE(started);
    const std::string out = readAll(output.path() / "out");
    // The value of k is left open, since it depends on how fast the machine is.
    EXPECT_TRUE(out.starts_with("Потоков: 2, k = ")) << out;
    EXPECT_NE(out.find("прервано, показано то, что закончилось"), std::string::npos) << out;
    EXPECT_NE(readAll(output.path() / "err").find("прервано сигналом SIGINT"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path()));  // --threads writes no record
}

}  // namespace
