/*
 * Runs runConsoleBenchmark from its options to its exit status and compares what it prints with
 * figures worked out by hand. A test scripts the milliseconds of each kernel, ScriptedEngine turns
 * them into kernel results, the probe reads the machine's state from a FixtureTree, and printedBy
 * hands back status, standard output and standard error as an Outcome. Two derived engines raise a
 * signal in the middle of a run or change the fixture's load between runs. The 48-bit kernel has
 * to be the last of a run, because that call moves the script to its next entry.
 */
#include "cli/run/ConsoleRun.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

#include "bench/FloatingPointError.h"
#include "cli/terminal/StopSignals.h"
#include "result/ResultJson.h"
#include "tests/support/CommandHarness.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/FixtureTree.h"
#include "tests/support/NoCycleCounter.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Unwrapped.h"

// The console driven by a scripted engine, always with --no-log: nothing here raises a priority
// or writes a results file, and the conditions come from a fixture tree.
namespace {

// The kernels' times of one run, in milliseconds from the run's start; the 48-bit kernel
// ends the run.
struct ScriptedRun {
    // A negative doubleMs makes the double kernel throw an overflow instead of finishing.
    int integerMs, doubleMs, runMs;
    std::optional<long double> real48EndsOn = std::nullopt;  // instead of its bound
};

// 1500 becomes 10:00:01.500. Seconds are not carried into minutes, so ms has to stay below 60000.
TimeOfDay at(int ms) {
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
        const ScriptedRun run = current();
        // The script advances only here, so the kernels of one run read the same entry. A run
        // repeated at a larger k uses up an entry of its own, which is why a script may hold more
        // entries than there are accepted runs.
        ++next_;
        return {run.real48EndsOn.value_or(-5000000.0L * k), at(0), at(run.runMs)};
    }

private:
    // at() throws std::out_of_range when the benchmark starts more runs than the script holds,
    // instead of reading past its end.
    const ScriptedRun& current() { return script_.at(next_); }

    std::vector<ScriptedRun> script_;
    std::size_t next_ = 0;
};

// Raises a signal in the double kernel of one run (counting every run, accepted or not), as a
// user's Ctrl-C or a service manager would while the kernels work.
class SignallingEngine : public ScriptedEngine {
public:
    SignallingEngine(std::vector<ScriptedRun> script, std::size_t run, int signal)
        : ScriptedEngine(std::move(script)), run_(run), signal_(signal) {}
    KernelResult doubleKernel(std::uint8_t k) override {
        // calls_ counts from zero, so a run_ of 2 raises in the third run. raise returns after the
        // handler has run, and the kernel then finishes normally with the stop already requested.
        // catchStopSignals has to be called before, or the signal's default action ends the test
        // process.
        if (calls_++ == run_) std::raise(signal_);
        return ScriptedEngine::doubleKernel(k);
    }

private:
    std::size_t run_, calls_ = 0;
    int signal_;
};

// The other overload ends up here too. A defaulted FixtureTree is a temporary that lives to the
// end of the caller's full expression, long enough for the probe to read from it during the run.
Outcome runConsole(CliOptions options, RunEngine& engine, bool terminal = false,
                   const FixtureTree& machine = FixtureTree(), HypervisorId hypervisor = {}) {
    // options is a copy, so the caller can use its own again for the next run.
    options.log = false;
    NoCycleCounter cycles;
    ConditionsProbe probe(machine.root(), cycles, std::move(hypervisor));
    return printedBy(
        [&](const Console& console) {
            return runConsoleBenchmark(options, engine, probe, console);
        },
        {.errIsTerminal = terminal});
}

// Builds a new engine for each call, so the script starts from its first entry every time.
Outcome runConsole(CliOptions options, std::vector<ScriptedRun> script, bool terminal = false,
                   const FixtureTree& machine = FixtureTree(), HypervisorId hypervisor = {}) {
    ScriptedEngine engine(std::move(script));
    return runConsole(std::move(options), engine, terminal, machine, std::move(hypervisor));
}

// Goes on one byte after each hit, so overlapping matches are counted as well.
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
    // The attempt of 0.4 s at k = 2 is repeated once; no later run is, since each lasts a second
    // or more.
    EXPECT_EQ(occurrences(o.err, "повтор"), 1u) << o.err;
    EXPECT_NE(o.err.find("k = 10: повтор, прогон короче секунды\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("k = 10: прогон 4 из 4 принят, 1.000 с\n"), std::string::npos) << o.err;

    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["k"], 10);
    // The median of 1.0, 1.1, 1.2 and 1.3 s is the mean of the middle two.
    EXPECT_DOUBLE_EQ(json["elapsed_seconds"].get<double>(), 1.15);
    // Scores are rounded before the median is taken: 3,000,000 / 1200 = 2500 and 3,000,000 / 1100
    // = 2727.27, kept as 2727, average to 2613.5. The double scores 30000, 37500, 25000 and 30000
    // have the median 30000.
    EXPECT_EQ(json["scores"],
              nlohmann::json::parse(R"({"integer": 135000, "double": 30000, "real48": 2613.5})"));
    ASSERT_EQ(json["runs"].size(), 4u);
    // 30,000,000 divided by 250, 300 and twice by 200 ms, in the order of the runs rather than
    // sorted.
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
    // The sample deviation over the mean: the squares of 20000, 10000, 30000 and 20000 add up to
    // 18e8, a third of that is 6e8, and its root 24495 over the mean 130000 is 0.1884. Dividing by
    // four instead of three would give 0.163.
    EXPECT_NEAR(integer["coefficient_of_variation"].get<double>(), 0.18842229, 1e-8);
    EXPECT_TRUE(integer["confidence_interval_95"].is_null());  // four runs are too few
    EXPECT_EQ(json["log"], nlohmann::json::parse(
                               R"({"written": false, "path": null, "code": null, "error": null})"));
}

TEST(ConsoleRun, TextReportSetsScoresBesideTheReference) {
    CliOptions options;
    options.reference = 3;
    // At k = 2 the scores are 6,000,000 / 500 = 12000, 3,000,000 / 750 = 4000 and 600,000 / 1500 =
    // 400. The ratio divides by the reference score: 12000 / 2978 = 4.03.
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
        // The newline ties the caption to the start of a line; start then points at that newline,
        // hence the + 1 below.
        const auto start = o.out.find("\n" + caption);
        ASSERT_NE(start, std::string::npos) << caption << '\n' << o.out;
        const auto end = o.out.find('\n', start + 1);
        const auto from = start + 1 + caption.size();
        // Reading word by word drops the padding, so this test does not depend on the column
        // widths.
        std::istringstream cells(o.out.substr(from, end - from));
        std::string cell, joined;
        while (cells >> cell) joined += (joined.empty() ? "" : " ") + cell;
        EXPECT_EQ(joined, values) << caption;
    }
}

// --output onto a symbolic link: the link and what it points to stay, the result is on standard
// output alone, and the status says that the output asked for was lost.
TEST(ConsoleRun, AnOutputRefusedEndsWithStatusSix) {
    const TemporaryDirectory dir;
    const std::filesystem::path link = dir.path() / "result.json";
    std::filesystem::create_symlink("/etc/passwd", link);
    CliOptions options;
    options.format = OutputFormat::Json;
    options.output = link.string();
    const Outcome o = runConsole(options, {{500, 750, 1500}});
    EXPECT_EQ(o.status, 6);
    EXPECT_TRUE(nlohmann::json::parse(o.out).contains("scores")) << o.out;
    EXPECT_NE(o.err.find("quorvel-cli: результат не записан в " + link.string() +
                         ": не обычный файл, а символьная ссылка\n"),
              std::string::npos)
        << o.err;
    // read_symlink throws when the path is no longer a link, so a link replaced by a regular file
    // fails here too.
    EXPECT_EQ(std::filesystem::read_symlink(link), "/etc/passwd");
}

TEST(ConsoleRun, FloatingErrorEndsWithStatusOneAndClearsTheBar) {
    // The -1 makes the double kernel throw once the integer kernel is done, which is why the bar
    // has reached 1/3.
    const Outcome o = runConsole(CliOptions{}, {{500, -1, 1500}}, true);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("] 1/3"), std::string::npos) << o.err;
    // Carriage return and the erase-to-end-of-line sequence wipe the bar, so the message starts on
    // an empty line.
    EXPECT_TRUE(o.err.ends_with("\r\033[Kquorvel-cli: Floating point overflow\n")) << o.err;
}

TEST(ConsoleRun, AKernelThatMiscountedEndsWithStatusThreeAndOneLine) {
    CliOptions options;
    options.repeat = 2;
    // At k = 2 the 48-bit counter has to end on -5,000,000 * 2 = -10,000,000, and the second run
    // ends one short of it. The good first run does not save the text report: standard output
    // stays empty.
    const Outcome o = runConsole(options, {{500, 750, 1500}, {500, 750, 1500, -9999999.0L}});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(
        o.err.ends_with("\nquorvel-cli: тест «Вычисления с плавающей точкой в ALU (48 бит)» "
                        "не выполнил заданную работу: счётчик закончился на -9999999 "
                        "вместо -10000000 (k = 2), результата нет\n"))
        << o.err;
}

// A virtual machine of 4 CPUs with 5 other runnable tasks, at nice 0: three conditions to warn
// about, in JSON for every run and in one line each after the scores.
void writeBusyVirtualMachine(const FixtureTree& machine) {
    // The 6 in 6/300 includes the running process itself, which leaves the 5 others that the tests
    // expect.
    machine.write("proc/loadavg", "5.50 3.00 1.00 6/300 1234\n");
    machine.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: AMD EPYC\n");
    machine.write("sys/devices/system/cpu/online", "0-3\n");
    machine.write("sys/devices/system/clocksource/clocksource0/current_clocksource", "kvm-clock\n");
    machine.writeThread(1, 0, 0, 0);
}

TEST(ConsoleRun, ConditionsOfEveryRunInTheJson) {
    const FixtureTree machine;
    writeBusyVirtualMachine(machine);
    CliOptions options;
    options.format = OutputFormat::Json;
    options.repeat = 2;
    const Outcome o = runConsole(options, {{500, 750, 1500}, {500, 750, 1500}}, false, machine,
                                 {true, "KVMKVMKVM"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["valid"], true);
    // Nothing in the fixture names a governor or an SMT state, and a value that could not be read
    // is null in the JSON. The 4 logical CPUs come from the online range 0-3, not from the single
    // processor entry in cpuinfo.
    EXPECT_EQ(json["cpu"], nlohmann::json::parse(R"({"model": "AMD EPYC", "governor": null,
                                                     "logical": 4, "smt": null})"));
    const auto& c = json["conditions"];
    // The signature KVMKVMKVM passed in above is reported under its short name.
    EXPECT_EQ(c["virtualization"], "KVM");
    EXPECT_EQ(c["clocksource"], "kvm-clock");
    EXPECT_EQ(c["load_average"], 5.5);
    EXPECT_EQ(c["runnable_others"], 5);
    EXPECT_TRUE(c["power"].is_null());
    EXPECT_EQ(c["scheduling"], nlohmann::json::parse(R"({"policy": "SCHED_OTHER", "nice": 0})"));
    for (const char* kernel : {"integer", "double", "real48"}) {
        EXPECT_EQ(c["kernels"][kernel]["cpu_start"], 1) << kernel;
        EXPECT_TRUE(c["kernels"][kernel]["mhz"].is_null()) << kernel;
    }
    const auto warnings =
        nlohmann::json::parse(R"(["cpu_busy", "virtual_machine", "priority_not_raised"])");
    EXPECT_EQ(json["warnings"], warnings);
    ASSERT_EQ(json["runs"].size(), 2u);
    for (const auto& run : json["runs"]) {
        // The fixture does not change between the runs, so the conditions of the result and those
        // of each run are equal.
        EXPECT_EQ(run["conditions"], c);
        EXPECT_EQ(run["warnings"], warnings);
    }
}

TEST(ConsoleRun, OneLineForEachWarningAfterTheScoresUnlessQuiet) {
    const FixtureTree machine;
    writeBusyVirtualMachine(machine);
    CliOptions options;
    const Outcome o = runConsole(options, {{500, 750, 1500}}, false, machine, {true, "KVMKVMKVM"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The report wraps long lines, so they are joined again before a warning is searched for in
    // one piece.
    const std::string text = unwrapped(o.out);
    const auto scores = text.find("Вычисления с плавающей точкой в ALU (48 бит):");
    for (const char* line :
         {"\nВнимание: процессор делили другие задачи: готовых к выполнению 5 кроме этой, "
          "средняя загрузка 5.50 (порог: меньше 4 других задач и загрузка не выше 4 — числа "
          "логических ЦП).\n",
          "\nВнимание: виртуальная машина (KVM): гипервизор может отнимать время у тестов "
          "(порог: без гипервизора).\n",
          "\nВнимание: приоритет не повышен: SCHED_OTHER, nice 0 (порог: SCHED_OTHER и nice -20; "
          "нужны права root или CAP_SYS_NICE).\n"}) {
        const auto at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line << '\n' << o.out;
        // npos is greater than any position, so a missing line would pass this check; the one
        // above catches it.
        EXPECT_GT(at, scores);
    }
    EXPECT_EQ(occurrences(o.out, "Внимание: "), 3u) << o.out;

    // Quiet takes away the warnings alone: the same busy machine still gets its scores.
    options.quiet = true;
    const Outcome quiet =
        runConsole(options, {{500, 750, 1500}}, false, machine, {true, "KVMKVMKVM"});
    EXPECT_EQ(occurrences(quiet.out, "Внимание"), 0u) << quiet.out;
    EXPECT_NE(quiet.out.find("(48 бит):"), std::string::npos);
}

TEST(ConsoleRun, AKernelThatMiscountedMakesTheJsonResultNotValid) {
    CliOptions options;
    options.format = OutputFormat::Json;
    options.repeat = 2;
    // JSON, unlike the text report, keeps the runs finished before the miscount. The scores are
    // those of the first run, 6,000,000 / 500 = 12000, while the wrong counter value, 1 here,
    // appears under miscount beside the expected one.
    const Outcome later = runConsole(options, {{500, 750, 1500}, {500, 750, 1500, 1.0L}});
    EXPECT_EQ(later.status, 3);
    const auto json = nlohmann::json::parse(later.out);
    EXPECT_EQ(json["valid"], false);
    EXPECT_EQ(json["miscount"], nlohmann::json::parse(R"({"kernel": "real48", "k": 2,
                                                          "expected": -10000000, "counted": 1})"));
    EXPECT_EQ(json["runs"].size(), 1u);  // the run before stands
    EXPECT_EQ(json["scores"]["integer"], 12000);

    // With no good run before the miscount, runs is an empty array, while scores and summary are
    // null.
    options.repeat = 1;
    const Outcome first = runConsole(options, {{500, 750, 1500, -9999999.0L}});
    EXPECT_EQ(first.status, 3);
    const auto none = nlohmann::json::parse(first.out);
    EXPECT_EQ(none["valid"], false);
    EXPECT_EQ(none["runs"], nlohmann::json::array());
    EXPECT_TRUE(none["scores"].is_null());
    EXPECT_TRUE(none["summary"].is_null());
}

// The first run calibrates k; a later one that ends just short of a second is accepted at
// that k rather than escalating, so that every run of the summary is at the k it names.
TEST(ConsoleRun, RepeatsThatEndUnderASecondKeepTheFirstRunsK) {
    FakeEngine engine;
    // 0.3 s at k = 2, then 1.2 s for the first run at k = 10 and 0.9 s for the runs after it.
    engine.milliseconds = [&engine](std::uint8_t k) {
        // A run is three calls, so the first six cover the attempt at k = 2 and the first run at k
        // = 10; the calls after them get 0.9 s.
        const long double seconds = k < 10 ? 0.3L : engine.calls.size() <= 6 ? 1.2L : 0.9L;
        return FakeEngine::runsLasting({{k, seconds}})(k);
    };
    CliOptions options;
    options.format = OutputFormat::Json;
    options.repeat = 3;
    const Outcome o = runConsole(options, engine);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(occurrences(o.err, "повтор"), 1u) << o.err;
    EXPECT_NE(o.err.find("k = 10: прогон 3 из 3 принят, 0.900 с\n"), std::string::npos) << o.err;
    // Three calls at k = 2, then nine at k = 10 for the three accepted runs. Had 0.9 s led to
    // another repeat, there would be more calls here or a larger k.
    EXPECT_EQ(engine.workloads(),
              (std::vector<std::uint8_t>{2, 2, 2, 10, 10, 10, 10, 10, 10, 10, 10, 10}));

    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["k"], 10);
    ASSERT_EQ(json["runs"].size(), 3u);
    for (const auto& run : json["runs"]) EXPECT_EQ(run["k"], 10);
    EXPECT_DOUBLE_EQ(json["runs"][2]["elapsed_seconds"].get<double>(), 0.9);
}

// From six runs on, each median has its interval; with six, from the smallest to the largest.
TEST(ConsoleRun, SixRunsGiveEachMedianItsConfidenceInterval) {
    CliOptions options;
    options.format = OutputFormat::Json;
    options.repeat = 6;
    // Integer scores 3,000,000 k / ms at k = 2: 12000, 10000, 15000, 12000, 6000, 20000.
    const Outcome o = runConsole(options, {{500, 750, 1500},
                                           {600, 750, 1500},
                                           {400, 750, 1500},
                                           {500, 750, 1500},
                                           {1000, 750, 1500},
                                           {300, 750, 1500}});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto json = nlohmann::json::parse(o.out);
    // For six runs the range from smallest to largest holds the true median with probability 1 - 2
    // / 2^6 = 0.969. Five runs would reach only 1 - 2 / 2^5 = 0.9375, short of 95 %.
    EXPECT_EQ(json["summary"]["integer"]["confidence_interval_95"],
              nlohmann::json::parse("[6000, 20000]"));
    // Six equal scores shrink the interval to a single value; it is still reported, not null.
    EXPECT_EQ(json["summary"]["double"]["confidence_interval_95"],
              nlohmann::json::parse("[4000, 4000]"));
}

TEST(ConsoleRun, AStopSignalReportsTheRunsFinishedAndNothingOfTheUnfinishedOne) {
    // The handlers have to be in place before the first engine raises anything.
    catchStopSignals();
    const ScriptedRun second{500, 750, 1500};
    const struct {
        const char* name;
        unsigned repeat;
        // Counted from zero, so in each case it equals the number of runs finished before the
        // signal.
        std::size_t signalledRun;
        int signal;
        std::size_t finished;  // runs reported
    } cases[] = {
        {"the only run", 1, 0, SIGINT, 0},
        {"the third of five", 5, 2, SIGTERM, 2},
        {"the first of three", 3, 0, SIGINT, 0},
        {"the last of two", 2, 1, SIGINT, 1},
    };
    for (const auto& c : cases) {
        // A stop left over from the previous case would still be set when this one begins.
        clearStopSignal();
        CliOptions options;
        options.format = OutputFormat::Json;
        options.repeat = c.repeat;
        SignallingEngine engine(std::vector<ScriptedRun>(c.repeat, second), c.signalledRun,
                                c.signal);
        const Outcome o = runConsole(options, engine, true);
        // 130 for SIGINT and 143 for SIGTERM, the way shells report a process ended by a signal.
        EXPECT_EQ(o.status, 128 + c.signal) << c.name;
        const std::string signal = c.signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_NE(o.err.find("\r\033[Kquorvel-cli: остановлено сигналом " + signal),
                  std::string::npos)
            << c.name << '\n'
            << o.err;
        // With no finished run there is no JSON at all, not a result with an empty list of runs.
        if (c.finished == 0) {
            EXPECT_EQ(o.out, "") << c.name;
            EXPECT_NE(o.err.find("прогон не закончен и не записан"), std::string::npos) << o.err;
            continue;
        }
        EXPECT_NE(o.err.find(" после " + std::to_string(c.finished) + " из " +
                             std::to_string(c.repeat) + " прогонов"),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(nlohmann::json::parse(o.out)["runs"].size(), c.finished) << c.name;
    }
    // Tests that run later in the same process must not find the last signal still set.
    clearStopSignal();
}

TEST(ConsoleRun, TheTextReportFitsEightyColumnsAndKeepsTheWholeCaptions) {
    CliOptions options;
    options.repeat = 3;
    // An integer kernel of 5 ms scores 6,000,000 / 5 = 1,200,000, wide enough to push the captions
    // onto two lines. The first run lasts exactly a second, which is enough to be accepted at k =
    // 2.
    const Outcome o = runConsole(options, {{5, 7, 1000}, {6, 8, 1001}, {5, 9, 1002}});
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // left out, so a Cyrillic letter of two bytes counts once.
        const auto characters =
            std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LT(characters, 80) << line;
        joined += line + ' ';
    }
    // Each caption twice, a wrapped one joined again at its space.
    for (const char* caption : {"ALU (целочисленные вычисления) (32 бита):",
                                "FPU (вычисления с плавающей точкой) (64 бита):",
                                "Вычисления с плавающей точкой в ALU (48 бит):"})
        EXPECT_EQ(occurrences(joined, caption), 2u) << caption << '\n' << o.out;
    EXPECT_NE(o.out.find("Вариация"), std::string::npos) << o.out;
}

// A first run more than 3 % slower than the median of the others is a warning of the result.
TEST(ConsoleRun, AFirstRunSlowerThanTheOthersIsAWarmUp) {
    CliOptions options;
    options.repeat = 3;
    // Integer scores 10000, 12000, 12000: the first 16.7 % below the others' median.
    const Outcome o = runConsole(options, {{600, 750, 1500}, {500, 750, 1500}, {500, 750, 1500}});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(
        unwrapped(o.out).find("\nВнимание: первый прогон медленнее медианы остальных на 16.7 % — "
                              "разогрев (порог: 3.0 %; не учитывайте первый прогон или сделайте "
                              "больше прогонов).\n"),
        std::string::npos)
        << o.out;

    options.format = OutputFormat::Json;
    const auto warned = nlohmann::json::parse(
        runConsole(options, {{600, 750, 1500}, {500, 750, 1500}, {500, 750, 1500}}).out);
    EXPECT_NE(std::find(warned["warnings"].begin(), warned["warnings"].end(), "warm_up"),
              warned["warnings"].end())
        << warned["warnings"];
    // The last run scores 6,000,000 / 490 = 12245, so the median of the last two is 12122.5. The
    // first run's 12000 is 1.0 % below it, inside the limit of 3 %.
    const auto steady = nlohmann::json::parse(
        runConsole(options, {{500, 750, 1500}, {500, 750, 1500}, {490, 750, 1500}}).out);
    EXPECT_EQ(std::find(steady["warnings"].begin(), steady["warnings"].end(), "warm_up"),
              steady["warnings"].end());
}

// The report's tables byte for byte: a single run beside the reference, and three runs whose
// spread is too wide for a line, so that the captions wrap at their parenthesis, in the
// comparison as in the spread below it, whose columns it shares.
TEST(ConsoleRun, TheTextReportsTablesLineUp) {
    // In the second case the double scores are 3,000,000 over 7, 8 and 9 ms: 428571, 375000 and
    // 333333. The 48-bit ones, 600,000 over 1000, 1001 and 1002 ms, round to 600, 599 and 599. The
    // comparison uses the medians: 1200000 / 654 = 1834.86.
    const struct {
        std::vector<ScriptedRun> script;
        const char* expected;
    } cases[] = {
        {{{500, 750, 1500}},
         "Эталонный процессор: AMD K6-2 450\n"
         "\n"
         "                                                Ваш ЦП  Эталон  Отношение\n"
         "ALU (целочисленные вычисления) (32 бита):        12000     654      18.35\n"
         "FPU (вычисления с плавающей точкой) (64 бита):    4000     336      11.90\n"
         "Вычисления с плавающей точкой в ALU (48 бит):      400      67       5.97\n"
         "\n"
         "k = 2, время прогона 1.500 с\n"
         "Запись в Quorvel.txt отключена (--no-log).\n"},
        {{{5, 7, 1000}, {6, 8, 1001}, {5, 9, 1002}},
         "Эталонный процессор: AMD K6-2 450\n"
         "Медианы 3 прогонов:\n"
         "\n"
         "                                           Ваш ЦП   Эталон  Отношение\n"
         "ALU (целочисленные вычисления)\n"
         "(32 бита):                                1200000      654    1834.86\n"
         "FPU (вычисления с плавающей точкой)\n"
         "(64 бита):                                 375000      336    1116.07\n"
         "Вычисления с плавающей точкой в ALU\n"
         "(48 бит):                                     599       67       8.94\n"
         "\n"
         "                                          Медиана  Минимум   Максимум  Вариация\n"
         "ALU (целочисленные вычисления)\n"
         "(32 бита):                                1200000  1000000    1200000    10.2 %\n"
         "FPU (вычисления с плавающей точкой)\n"
         "(64 бита):                                 375000   333333     428571    12.6 %\n"
         "Вычисления с плавающей точкой в ALU\n"
         "(48 бит):                                     599      599        600     0.1 %\n"
         "\n"
         "k = 2, медиана времени прогона 1.001 с\n"
         "Запись в Quorvel.txt отключена (--no-log).\n"},
    };
    for (const auto& c : cases) {
        CliOptions options;
        // A warning would add lines to the output, which is compared whole.
        options.quiet = true;
        options.repeat = static_cast<unsigned>(c.script.size());
        const Outcome o = runConsole(options, c.script);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.expected);
    }
}

// The machine of writeBusyVirtualMachine without the hypervisor, busy for some runs and idle
// for the others: the engine sets the load that the probe reads at the start of the next run.
class LoadChangingEngine : public ScriptedEngine {
public:
    // The engine keeps a reference to machine, which therefore has to outlive it. The first run's
    // load is written in the constructor because no kernel call comes before that run to do it.
    LoadChangingEngine(const FixtureTree& machine, std::vector<ScriptedRun> script,
                       std::vector<bool> busy)
        : ScriptedEngine(std::move(script)), machine_(machine), busy_(std::move(busy)) {
        machine.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU\n");
        machine.write("sys/devices/system/cpu/online", "0-3\n");
        machine.writeThread(1, 0, 0, 0);
        setLoad();
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        // The base engine moves the script on first; the load written afterwards belongs to the
        // following run and leaves this one untouched.
        const KernelResult result = ScriptedEngine::real48Kernel(k);
        ++run_;
        setLoad();
        return result;
    }

private:
    void setLoad() {
        // After the last scripted run the index is past the end, and the machine counts as idle.
        const bool busy = run_ < busy_.size() && busy_[run_];
        // Busy means 5 other runnable tasks and a load of 5.50 on 4 CPUs, over both limits of the
        // cpu_busy warning. When idle, the single runnable task is the benchmark itself.
        machine_.write("proc/loadavg",
                       busy ? "5.50 3.00 1.00 6/300 1234\n" : "0.10 0.10 0.10 1/300 1234\n");
    }

    const FixtureTree& machine_;
    std::vector<bool> busy_;
    std::size_t run_ = 0;
};

// --clean N: runs until N of them are clean, at most 3 N; the summary of the clean runs alone,
// the others in the JSON marked and counted, one line of the text, and status 9 when the bound
// comes first.
TEST(ConsoleRun, CleanRunsSetTheDisturbedOnesAside) {
    const struct {
        const char* name;
        unsigned clean;
        // The length is also the number of runs expected: one more would run past the script, one
        // fewer fails the check on the size of runs. For the cases that end with status 9 it is 3
        // * clean.
        std::vector<bool> busy;  // each run's, in turn
        int status;
        std::vector<bool> counted;
        // Empty when no run is clean, as there is nothing to summarize then.
        std::optional<std::int64_t> minimum;  // of the integer scores summarized
        std::string line;                     // of the text
    } cases[] = {
        {"disturbed then clean",
         2,
         {true, false, true, false},
         0,
         {false, true, false, true},
         12000,
         "Отложено прогонов: 2 из 4 (cpu_busy: 2)."},
        {"all clean", 2, {false, false}, 0, {true, true}, 12000, "Отложено прогонов: 0 из 2."},
        {"the bound first",
         2,
         {true, false, true, true, true, true},
         9,
         {false, true, false, false, false, false},
         12000,
         "Отложено прогонов: 5 из 6 (cpu_busy: 5), чистых только 1 из 2 (--clean)."},
        {"none clean",
         1,
         {true, true, true},
         9,
         {false, false, false},
         std::nullopt,
         "Отложено прогонов: 3 из 3 (cpu_busy: 3), чистых только 0 из 1 (--clean)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A busy run's integer kernel takes twice as long: 6000 against a clean run's 12000.
        std::vector<ScriptedRun> script;
        // Each run lasts 1.5 s, so none is repeated at a larger k, and script entries, loads and
        // reported runs stay in step.
        for (const bool busy : c.busy) script.push_back({busy ? 1000 : 500, 750, 1500});
        CliOptions options;
        options.clean = c.clean;
        for (const OutputFormat format : {OutputFormat::Json, OutputFormat::Text}) {
            // Each format gets its own fixture and engine, since an engine that has finished has
            // used up its script.
            const FixtureTree machine;
            LoadChangingEngine engine(machine, script, c.busy);
            options.format = format;
            const Outcome o = runConsole(options, engine, false, machine);
            EXPECT_EQ(o.status, c.status) << o.err;
            const std::string shortOf = "quorvel-cli: --clean " + std::to_string(c.clean) +
                                        ": за " + std::to_string(c.busy.size()) +
                                        " прогонов чистых только ";
            // The message about too few clean runs has to appear with status 9 and be absent with
            // status 0.
            EXPECT_EQ(o.err.find(shortOf) != std::string::npos, c.status == 9) << o.err;
            if (format == OutputFormat::Text) {
                EXPECT_NE(unwrapped(o.out).find("\n" + c.line + "\n"), std::string::npos) << o.out;
                continue;
            }
            const auto json = nlohmann::json::parse(o.out);
            ASSERT_EQ(json["runs"].size(), c.counted.size());
            std::size_t aside = 0;
            for (std::size_t i = 0; i < c.counted.size(); ++i) {
                EXPECT_EQ(json["runs"][i]["counted"], c.counted[i]) << i;
                aside += c.counted[i] ? 0 : 1;
            }
            // When no run was set aside, reasons is an empty object rather than null or a count of
            // zero.
            nlohmann::json reasons = nlohmann::json::object();
            if (aside > 0) reasons["cpu_busy"] = aside;
            EXPECT_EQ(json["set_aside"],
                      (nlohmann::json{
                          {"clean_wanted", c.clean}, {"count", aside}, {"reasons", reasons}}));
            if (c.minimum) {
                // A disturbed run let into the summary would pull this minimum down to 6000.
                EXPECT_EQ(json["summary"]["integer"]["minimum"], *c.minimum);
                EXPECT_EQ(json["scores"]["integer"], 12000);
            } else {
                EXPECT_TRUE(json["summary"].is_null());
                EXPECT_TRUE(json["scores"].is_null());
            }
            // The result reads back, its marks with it.
            const Result read = readResult(o.out);
            ASSERT_EQ(read.runs.size(), c.counted.size());
            EXPECT_EQ(read.cleanWanted, static_cast<int>(c.clean));
            EXPECT_EQ(read.runs[0].counted, c.counted[0]);
        }
    }
}

}  // namespace
