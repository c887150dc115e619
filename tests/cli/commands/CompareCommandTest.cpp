#include "cli/commands/CompareCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

#include <cstdint>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "result/ResultJson.h"
#include "tests/support/CommandHarness.h"
#include "tests/support/ResultBuilder.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TerminalSafe.h"

// quorvel-cli compare driven in this process on result files in a temporary directory.
namespace {

namespace fs = std::filesystem;

// A result as `quorvel-cli --json` writes it, with only what a reader needs and one entry of
// "runs" per integer score; the other two scores are the same, halved and tenths.
// `extra` adds or replaces top-level fields.
std::string result(const std::vector<int>& integerScores, bool valid = true,
                   const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json runs = nlohmann::json::array();
    // Integer division: a score of 6010 gives 3005 and 601, and a score of 1 gives 0 for both.
    for (int score : integerScores)
        runs.push_back(
            {{"k", 2},
             {"elapsed_seconds", 1.5},
             {"scores", {{"integer", score}, {"double", score / 2}, {"real48", score / 10}}}});
    nlohmann::json document{{"version", "1.0.1.3"},
                            {"valid", valid},
                            {"reference",
                             {{"name", "AMD K6-2 450"},
                              {"scores", {{"integer", 654}, {"double", 336}, {"real48", 67}}}}},
                            {"runs", runs}};
    // Comes last so that `extra` wins over the defaults. A top-level field is replaced as a whole,
    // not merged: a new "cpu" drops what the old one held.
    document.update(extra);
    return document.dump();
}

// A width at which the lines of these tests do not wrap, for checks that count lines or look for a
// long one in a single piece.
constexpr std::size_t kWide = 1000;

class CompareCommandTest : public ::testing::Test {
protected:
    // Writing the same name again replaces the file, which lets a loop reuse b.json for each case.
    // The stream is closed before the path is returned, so the command reads the complete text.
    std::string file(const std::string& name, const std::string& contents) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    const CommandRunner run{runCompareCommand, "compare"};
    // Declared before dir because members are initialised in order of declaration, and dir asks
    // this one for its path.
    const TemporaryDirectory temporary{"quorvel-compare"};
    const fs::path dir = temporary.path();
};

TEST_F(CompareCommandTest, VerdictsAndTheFailureThreshold) {
    const std::vector<int> a{6000, 6010, 6020, 6030, 6040};
    // The rows hold the medians, their ratio B/A and the verdict: 6620 / 6020 = 1.100. Five runs
    // against five can be ordered in 252 ways, and two of them separate the sides completely,
    // hence p = 2 / 252 = 0.008. A median of 5420 against 6020 is just under 10 % slower, which is
    // beyond a threshold of 5 but within 12.5. Six runs take the mean of the middle two, 6003.5.
    const struct {
        const char* name;
        std::vector<int> b;
        std::vector<std::string> options;
        int status;
        std::string row;  // the integer score's
        bool note;        // that more runs are needed
    } cases[] = {
        // Five against five, every B above every A: p = 2 / 252.
        {"faster",
         {6600, 6610, 6620, 6630, 6640},
         {},
         0,
         "32 бита         6020       6620   1.100  B быстрее (p = 0.008)",
         false},
        {"slower",
         {5400, 5410, 5420, 5430, 5440},
         {},
         0,
         "32 бита         6020       5420   0.900  B медленнее (p = 0.008)",
         false},
        {"slower beyond the threshold",
         {5400, 5410, 5420, 5430, 5440},
         {"--fail-if-slower", "5"},
         4,
         "B медленнее (p = 0.008)",
         false},
        {"slower within the threshold",
         {5400, 5410, 5420, 5430, 5440},
         {"--fail-if-slower=12.5"},
         0,
         "B медленнее (p = 0.008)",
         false},
        // Interleaved: U = 10 of 25, p = 0.69.
        {"no significant difference",
         {6005, 6015, 6025, 6035, 6045},
         {"--fail-if-slower", "0"},
         0,
         "32 бита         6020       6025   1.001  нет значимой разницы (p = 0.690)",
         false},
        // Fewer than five runs a side: the ratio only (with --fail-if-slower, exit 7 below).
        {"too few runs",
         {5000, 5010, 5020},
         {},
         0,
         "32 бита         6020       5010   0.832  мало прогонов",
         true},
        {"an even count's median",
         {6000, 6001, 6003, 6004, 6005, 6006},
         {},
         0,
         "32 бита         6020     6003.5   0.997  нет значимой разницы",
         false},
    };
    const std::string pathA = file("a.json", result(a));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(pathA);
        arguments.push_back(file("b.json", result(c.b)));
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        // Exceeding the threshold is a finding and not an error: status 4 leaves standard error
        // empty too.
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;
        EXPECT_NE(outcome.out.find(c.row), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("нужно не меньше 5 прогонов") != std::string::npos, c.note)
            << outcome.out;
        // The option is named in the output exactly when it decided the exit status.
        EXPECT_EQ(outcome.out.find("(--fail-if-slower)") != std::string::npos, c.status == 4);
    }
}

// A gate that cannot look must not pass: too few runs on either side for the U test is a line
// on standard error and exit 7, the comparison itself still printed.
TEST_F(CompareCommandTest, AFailureThresholdWithTooFewRunsCannotBeCheckedAndIsExitSeven) {
    const std::vector<int> five{6000, 6010, 6020, 6030, 6040}, three{5000, 5010, 5020};
    const struct {
        std::vector<int> a, b;
        std::string says;
    } cases[] = {
        {five, three, "прогонов у A 5, у B 3, нужно не меньше 5"},
        {three, five, "прогонов у A 3, у B 5, нужно не меньше 5"},
        {{6000}, {6000}, "прогонов у A 1, у B 1, нужно не меньше 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // The threshold of 50 would not be reached by any of these pairs, whose largest slowdown
        // is about 17 %, so the status comes from the number of runs alone. Equal files with one
        // run each fail in the same way.
        const Outcome outcome = run(
            {"--fail-if-slower", "50", file("a.json", result(c.a)), file("b.json", result(c.b))});
        EXPECT_EQ(outcome.status, 7);
        EXPECT_EQ(outcome.err, "quorvel-cli compare: --fail-if-slower не проверить: " + c.says +
                                   " с каждой стороны (--repeat 5)\n");
        EXPECT_NE(outcome.out.find("мало прогонов"), std::string::npos) << outcome.out;
    }
}

// Beside each file the machine and the time it ran; a line for each thing besides the program
// that differs between the sides or may have distorted a side's scores.
TEST_F(CompareCommandTest, SaysWhatItComparesAndWhatMayDistortIt) {
    const std::vector<int> runs{6000, 6010, 6020, 6030, 6040};
    const nlohmann::json same{{"host", {{"hostname", "build-01"}}},
                              {"timestamp", "2026-12-24T20:03:16Z"},
                              {"cpu", {{"model", "Test CPU"}}}};
    // Starts from a copy of the common fields, so a case differs from A in the named field and in
    // nothing else.
    const auto with = [&same](const nlohmann::json& changes) {
        nlohmann::json fields = same;
        fields.update(changes);
        return fields;
    };
    const struct {
        const char* name;
        nlohmann::json b;
        std::vector<std::string> caveats;
    } cases[] = {
        {"alike", same, {}},
        {"another CPU",
         with({{"cpu", {{"model", "Other CPU"}}}}),
         {"Внимание: модели ЦП у A и B разные, разница оценок — и разница ЦП.\n"}},
        {"another version",
         with({{"version", "1.0.2.0"}}),
         {"Внимание: результаты разных версий Quorvel (A 1.0.1.3, B 1.0.2.0) не сравнимы.\n"}},
        // Only what touches the scores, in one order whatever the result's.
        {"warnings",
         with({{"warnings", {"throttled", "governor", "virtual_machine", "core_contended"}}}),
         {"Внимание: у B условия, искажающие оценки: core_contended, throttled\n"}},
    };
    const std::string pathA = file("a.json", result(runs, true, same));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pathB = file("b.json", result(runs, true, c.b));
        const Outcome outcome = run({pathA, pathB});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string origin = "   узел build-01, 2026-12-24 20:03:16 UTC\n";
        // The head is put together from the case's own CPU model, since that name stands on B's
        // line whether or not it calls for a caveat. The timestamp loses its T and Z and is shown
        // with a blank and UTC.
        std::string head = "A: " + pathA + ", прогонов: 5, Test CPU\n" + origin + "B: " + pathB +
                           ", прогонов: 5, " + c.b["cpu"]["model"].get<std::string>() + "\n" +
                           origin;
        for (const std::string& line : c.caveats) head += line;
        // Matching from the first byte through to the table's heading also proves that no caveat
        // beyond the expected ones was printed; for "alike" the table follows at once.
        EXPECT_TRUE(outcome.out.starts_with(head + "\nОценка")) << outcome.out;
    }
}

// Two results of --clean: the runs set aside weigh nothing in the medians or the U test, their
// warnings raise no caveat, and one line says how many each side left out.
TEST_F(CompareCommandTest, ResultsOfCleanRunsAreComparedByTheirCountedRunsAlone) {
    // Set aside: far below A's clean runs and far above B's, which would turn the verdict.
    const Result a = ResultBuilder()
                         .runs({3000, 6000, 6010, 3100, 6020, 6030, 6040})
                         .clean(5, {false, true, true, false, true, true, true});
    const Result b = ResultBuilder()
                         .runs({6600, 6610, 9900, 6620, 6630, 6640})
                         .clean(5, {true, true, false, true, true, true}, warning::kMigrated);
    const std::string pathA = file("a.json", toJson(a).dump());
    const std::string pathB = file("b.json", toJson(b).dump());
    const Outcome outcome = run({pathA, pathB}, {.columns = kWide});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Отложено прогонов (--clean): у A 2 из 7, у B 1 из 6; "
                               "сравниваются только учтённые.\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("32 бита         6020       6620   1.100  B быстрее (p = 0.008)"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("искажающие"), std::string::npos) << outcome.out;

    // Without the marks every run counts, and the caveat names what disturbed them.
    const Result unmarked = ResultBuilder()
                                .runs({3000, 6000, 6010, 3100, 6020, 6030, 6040})
                                .warnings({warning::kCpuBusy});
    const Outcome plain = run({file("c.json", toJson(unmarked).dump()), pathB}, {.columns = kWide});
    EXPECT_NE(plain.out.find("Внимание: у A условия, искажающие оценки: cpu_busy\n"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("32 бита         6010       6620"), std::string::npos) << plain.out;
}

TEST_F(CompareCommandTest, AFileThatIsNoResultIsOneLineAndExitFive) {
    const std::string good = file("good.json", result({1, 2, 3, 4, 5}));
    const std::string fifo = (dir / "fifo.json").string();
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so the
    // command has to recognise the file type first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = file("large.json", "{");
    // Grown by its length alone, one byte past the limit, without this test writing out the
    // contents. The size has to be refused before the text is parsed.
    fs::resize_file(large, kResultFileLimit + 1);
    std::string text = result({1, 2, 3});
    // The first "1.5" in the text is the first run's elapsed_seconds. 1e400 is well-formed JSON
    // but lies above the largest double, about 1.8e308, so it needs an answer of its own.
    const std::string overflowing =
        file("overflow.json", text.replace(text.find("1.5"), 3, "1e400"));
    auto json = nlohmann::json::parse(result({1, 2, 3}));
    // The document is otherwise a good result, so the refusal can come from the schema number
    // alone.
    json["schema_version"] = 99;
    const std::string newer = file("newer.json", json.dump());
    const struct {
        const char* name;
        std::string path;
        std::string says;
    } cases[] = {
        {"missing", (dir / "missing.json").string(), "не удалось открыть"},
        {"not JSON", file("text.json", "Тест выполнен"), "не JSON"},
        {"JSON but no result", file("other.json", R"({"runs": []})"), "не результат"},
        {"no valid result", file("invalid.json", result({1, 2, 3}, false)), "недействителен"},
        {"a directory", dir.string(), "не обычный файл"},
        // Would hang, or fill the memory, if read.
        {"a FIFO", fifo, "не обычный файл"},
        {"a device", "/dev/zero", "не обычный файл"},
        {"too large", large, "больше 512 МиБ"},
        {"a number beyond a double", overflowing, "за пределами"},
        {"a newer schema", newer, "версии 99 новее"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad file stands once as A and once as B. Either way the message has to name that
        // file and not its partner, and standard output stays empty even when the good file was
        // given first.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{c.path, good}, std::vector<std::string>{good, c.path}}) {
            const Outcome outcome = run(arguments);
            EXPECT_EQ(outcome.status, 5);
            EXPECT_TRUE(outcome.out.empty()) << outcome.out;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
            EXPECT_TRUE(outcome.err.starts_with("quorvel-cli compare: " + c.path + ": "))
                << outcome.err;
            EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        }
    }
}

// The largest scores a result may hold: their medians are 2^63 as doubles, shown whole.
TEST_F(CompareCommandTest, TheLargestScoresAreComparedAndShownWhole) {
    auto json = nlohmann::json::parse(result({1}));
    // 2^63 - 1 has no exact double and rounds up to 2^63, one more than a signed 64-bit integer
    // can hold. Printing the median by way of such an integer could turn it negative, which is why
    // the row is searched for a minus sign as well as for the digits.
    json["runs"][0]["scores"]["integer"] = INT64_MAX;
    const std::string largest = file("largest.json", json.dump());
    const Outcome outcome = run({largest, largest});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The integer score's row, not the whole text: the files' random names may hold a "-9".
    const std::size_t row = outcome.out.find("\n32 бита ");
    ASSERT_NE(row, std::string::npos) << outcome.out;
    const std::string integer = outcome.out.substr(row + 1, outcome.out.find('\n', row + 1) - row);
    EXPECT_NE(integer.find("9223372036854775808"), std::string::npos) << integer;
    EXPECT_EQ(integer.find('-'), std::string::npos) << integer;
}

// What a result from another machine says of itself is shown, never obeyed by the terminal.
TEST_F(CompareCommandTest, ControlCharactersOfAResultAreShownAsQuestionMarks) {
    const std::vector<int> runs{6000, 6010, 6020, 6030, 6040};
    const std::vector<SteeringText> cases = steeringTexts({
        {"forging a line", "host\r\nB: forged", "host??B: forged"},
    });
    const std::string pathA = file("a.json", result(runs));
    // Wide enough that no line wraps: what is counted is what the files made of the lines.
    const std::string plain = run({pathA, pathA}, {.columns = kWide}).out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json hostile{{"host", {{"hostname", c.value}}},
                                     {"cpu", {{"model", c.value}}},
                                     {"version", c.value},
                                     {"timestamp", c.value}};
        const Outcome outcome =
            run({pathA, file("b.json", result(runs, true, hostile))}, {.columns = kWide});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(steeringByte(outcome.out), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find(", " + c.shown + "\n   узел " + c.shown + ", " + c.shown + "\n"),
                  std::string::npos)
            << outcome.out;
        EXPECT_NE(outcome.out.find("(A 1.0.1.3, B " + c.shown + ")"), std::string::npos);
        // B's host and time, and a line for its version: nothing more.
        EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'),
                  std::count(plain.begin(), plain.end(), '\n') + 2);
    }
}

TEST_F(CompareCommandTest, ALongHostNameOrModelIsCut) {
    const std::string longest(100000, 'x');
    const nlohmann::json fields{{"host", {{"hostname", longest}}}, {"cpu", {{"model", longest}}}};
    const std::string path = file("a.json", result({6000}, true, fields));
    const Outcome outcome = run({path, path}, {.columns = kWide});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string cut = std::string(63, 'x') + "…";
    EXPECT_NE(outcome.out.find(", прогонов: 1, " + cut + "\n   узел " + cut + "\n"),
              std::string::npos)
        << outcome.out.substr(0, 400);
}

// The lines under the table wrap between words to the terminal's width, whichever of the two
// they are, and so does a caveat.
TEST_F(CompareCommandTest, TheLinesUnderTheTableWrapBetweenWords) {
    const std::string few = file("few.json", result({6000, 6010}));
    const std::string five = file("five.json", result({6000, 6010, 6020, 6030, 6040}));
    const std::string other =
        file("other.json", result({6000, 6010, 6020, 6030, 6040}, true,
                                  {{"warnings", {"cpu_shared", "cpu_stolen", "core_contended"}}}));
    const struct {
        std::string a, b;
        std::size_t columns;
        std::string expected;
    } cases[] = {
        {few, few, 80,
         "\nЧтобы судить о значимости разницы, нужно не меньше 5 прогонов с каждой стороны\n"
         "  (quorvel-cli --json --repeat 5); пока показано только отношение медиан.\n"},
        {few, few, 60,
         "\nЧтобы судить о значимости разницы, нужно не меньше 5\n"
         "  прогонов с каждой стороны (quorvel-cli --json --repeat 5);\n"
         "  пока показано только отношение медиан.\n"},
        {five, five, 60,
         "\nПроверка: двусторонний U-критерий Манна — Уитни по отдельным\n"
         "  прогонам, уровень 5 %.\n"},
        {five, other, 60,
         "\nВнимание: у B условия, искажающие оценки: cpu_shared,\n"
         "  cpu_stolen, core_contended\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        const Outcome outcome = run({c.a, c.b}, {.columns = c.columns});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(c.expected), std::string::npos) << outcome.out;
    }
}

// Medians of 19 digits, the widest a score has, keep a blank between them and under their
// headings.
TEST_F(CompareCommandTest, TheWidestMediansKeepTheirColumnsApart) {
    // Both medians have 19 digits: 2^63 after rounding on one side and 10^18 on the other. That
    // fills B's column completely, so the single blank before it is what keeps the two numbers
    // apart. The ratio is 1 / 9.22 = 0.108.
    auto a = nlohmann::json::parse(result({1}));
    a["runs"][0]["scores"]["integer"] = INT64_MAX;
    auto b = nlohmann::json::parse(result({1}));
    b["runs"][0]["scores"]["integer"] = 1000000000000000000;
    const Outcome outcome = run({file("a.json", a.dump()), file("b.json", b.dump())});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(
        outcome.out.find("\nОценка              Медиана A           Медиана B     B/A  Вывод\n"
                         "32 бита   9223372036854775808 1000000000000000000   0.108  "
                         "мало прогонов\n"),
        std::string::npos)
        << outcome.out;
}

TEST_F(CompareCommandTest, ABadCommandLineIsExitTwo) {
    const std::string good = file("good.json", result({1, 2, 3, 4, 5}));
    // In turn: one file, three files, a threshold that is no number, a negative one, one without
    // its value, and an unknown option. The files themselves are good, so the status can come from
    // the command line alone.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{good},
                                               {good, good, good},
                                               {"--fail-if-slower", "x", good, good},
                                               {"--fail-if-slower", "-1", good, good},
                                               {"--fail-if-slower"},
                                               {"--verbose", good, good}}) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments[0];
        EXPECT_TRUE(outcome.err.starts_with("quorvel-cli compare: ")) << outcome.err;
        // The fault and where to read more, not the whole usage.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with("\nПодробнее: quorvel-cli compare --help\n"))
            << outcome.err;
    }
    // A request for help is no error: the usage goes to standard output, word for word.
    EXPECT_EQ(run({"--help"}).out, compareUsage());
}

}  // namespace
