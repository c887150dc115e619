/*
 * Runs the whole console benchmark against kernels whose times and end counts are scripted, so
 * that its scores, medians, messages and exit status can be predicted exactly. runConsole hands a
 * script to a ScriptedEngine, collects both output streams and returns them with the status. The
 * engine serves the three kernels of a run from one script entry and moves on after the 48-bit
 * kernel, so a script needs one entry per run, rejected runs included.
 */
#include "ConsoleRun.h"

#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FloatingPointError.h"

// The console driven by a scripted engine, always with --no-log: nothing here raises a priority
// or writes a results file.
namespace {

// The kernels' times of one run, in milliseconds from the run's start; the 48-bit kernel
// ends the run.
struct ScriptedRun {
    // The times are offsets from a common start, not durations that add up. A negative doubleMs
    // makes the double kernel throw an overflow.
    int integerMs, doubleMs, runMs;
    std::optional<long double> real48EndsOn = std::nullopt;  // instead of its bound
};

TimeOfDay at(int ms) {
    // Good for ms below 60000, as nothing is carried into the minutes: 1500 becomes 10:00:01.500.
    return {10, 0, ms / 1000, ms % 1000};
}

// Each kernel counts down to its real bound, so that the scores follow from the times alone:
// integer 3,000,000 k / ms, double 1,500,000 k / ms, 48-bit 300,000 k / ms.
class ScriptedEngine : public RunEngine {
public:
    explicit ScriptedEngine(std::vector<ScriptedRun> script) : script_(std::move(script)) {}

    TimeOfDay now() override { return at(0); }
    KernelResult integerKernel(std::uint8_t k) override {
        return {-50000000.0L * k, at(0), at(current().integerMs)};
    }
    KernelResult doubleKernel(std::uint8_t k) override {
        if (current().doubleMs < 0) throw FloatingPointOverflow();
        return {-25000000.0L * k, at(0), at(current().doubleMs)};
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        // Taken before next_ advances, because current() follows next_. The integer and double
        // kernels leave next_ alone and so see the same entry; this kernel therefore has to be the
        // last of a run.
        const ScriptedRun run = current();
        ++next_;
        return {run.real48EndsOn.value_or(-5000000.0L * k), at(0), at(run.runMs)};
    }

private:
    // The checked at() throws when the console starts more runs than were scripted, instead of
    // reading past the end.
    const ScriptedRun& current() { return script_.at(next_); }

    std::vector<ScriptedRun> script_;
    std::size_t next_ = 0;
};

struct Outcome {
    int status;
    std::string out, err;
};

Outcome runConsole(CliOptions options, std::vector<ScriptedRun> script, bool terminal = false) {
    options.log = false;
    ScriptedEngine engine(std::move(script));
    std::ostringstream out, err;
    const int status = runConsoleBenchmark(options, engine, {out, err, terminal});
    return {status, out.str(), err.str()};
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(ConsoleRun, RepeatedRunsKeepKAndReportMediansAndSpread) {
    CliOptions options;
    options.format = OutputFormat::Json;
    options.repeat = 4;
    // The first run, at k = 2, is too short; the four accepted runs are at k = 10.
    const Outcome o = runConsole(
        options,
        {{100, 100, 400}, {200, 500, 1200}, {250, 400, 1100}, {300, 600, 1300}, {200, 500, 1000}});
    ASSERT_EQ(o.status, 0) << o.err;
    // One retry in all: once k has risen from 2 to 10 the later runs start there. The last run, of
    // exactly one second, is long enough to be accepted.
    EXPECT_EQ(occurrences(o.err, "повтор"), 1u) << o.err;
    EXPECT_NE(o.err.find("k = 10: повтор, прогон короче секунды\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("k = 10: прогон 4 из 4 принят, 1.000 с\n"), std::string::npos) << o.err;

    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["k"], 10);
    EXPECT_DOUBLE_EQ(json["elapsed_seconds"].get<double>(), 1.15);
    // With four runs the median is the mean of the middle two: (120000 + 150000) / 2 = 135000 for
    // integers and (2500 + 2727) / 2 = 2613.5 for 48 bits.
    EXPECT_EQ(json["scores"],
              nlohmann::json::parse(R"({"integer": 135000, "double": 30000, "real48": 2613.5})"));
    ASSERT_EQ(json["runs"].size(), 4u);
    const std::int64_t integers[] = {150000, 120000, 100000, 150000};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(json["runs"][i]["k"], 10);
        EXPECT_EQ(json["runs"][i]["scores"]["integer"], integers[i]);
    }
    EXPECT_EQ(json["runs"][1]["scores"]["real48"], 2727);
    const auto& integer = json["summary"]["integer"];
    EXPECT_EQ(integer["median"], 135000);
    EXPECT_EQ(integer["minimum"], 100000);
    EXPECT_EQ(integer["maximum"], 150000);
    // The sample deviation, dividing by n - 1, over the mean: sqrt(18e8 / 3) / 130000 = 0.1884.
    EXPECT_NEAR(integer["coefficient_of_variation"].get<double>(), 0.18842229, 1e-8);
    EXPECT_EQ(json["log"], nlohmann::json::parse(
                               R"({"written": false, "path": null, "code": null, "error": null})"));
}

TEST(ConsoleRun, TextReportSetsScoresBesideTheReference) {
    CliOptions options;
    options.reference = 3;
    const Outcome o = runConsole(options, {{500, 750, 1500}});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Intel Pentium4 3000 HT"), std::string::npos) << o.out;

    // Score, reference score and ratio after each caption.
    const std::pair<std::string, std::string> rows[] = {
        {"ALU (целочисленные вычисления) (32 бита):", "12000 2978 4.03"},
        {"FPU (вычисления с плавающей точкой) (64 бита):", "4000 2313 1.73"},
        {"Вычисления с плавающей точкой в ALU (48 бит):", "400 196 2.04"},
    };
    for (const auto& [caption, values] : rows) {
        // The leading newline ties the caption to the start of a line. Reading the rest as words
        // leaves the column widths out of the comparison.
        const auto start = o.out.find("\n" + caption);
        ASSERT_NE(start, std::string::npos) << caption << '\n' << o.out;
        const auto end = o.out.find('\n', start + 1);
        const auto from = start + 1 + caption.size();
        std::istringstream cells(o.out.substr(from, end - from));
        std::string cell, joined;
        while (cells >> cell) joined += (joined.empty() ? "" : " ") + cell;
        EXPECT_EQ(joined, values) << caption;
    }
}

TEST(ConsoleRun, FloatingErrorEndsWithStatusOneAndClearsTheBar) {
    // The integer kernel finishes, which brings the bar to 1/3, and then the double kernel throws.
    // The message has to follow a carriage return and an erase-to-end-of-line, or remains of the
    // bar would stand beside it.
    const Outcome o = runConsole(CliOptions{}, {{500, -1, 1500}}, true);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("] 1/3"), std::string::npos) << o.err;
    EXPECT_TRUE(o.err.ends_with("\r\033[Kquorvel-cli: Floating point overflow\n")) << o.err;
}

TEST(ConsoleRun, AKernelThatMiscountedEndsWithStatusThreeAndOneLine) {
    CliOptions options;
    options.repeat = 2;
    // The first run is good, yet nothing reaches standard output: one miscount in the second
    // discards the whole result. At k = 2 the count should end on -5000000 * 2.
    const Outcome o = runConsole(options, {{500, 750, 1500}, {500, 750, 1500, -9999999.0L}});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(
        o.err.ends_with("\nquorvel-cli: тест «Вычисления с плавающей точкой в ALU (48 бит)» "
                        "не выполнил заданную работу: счётчик закончился на -9999999 "
                        "вместо -10000000 (k = 2), результата нет\n"))
        << o.err;
}

}  // namespace
