/*
 * Renders results with prometheusText and checks the exposition text, once as a whole and
 * otherwise sample by sample. The helper sample() reads one value by its metric name and labels,
 * and expectEnglishHelp() scans the HELP lines. Results grow from a single run to repeated runs,
 * runs per CPU, threads, and measuring conditions. A recurring rule is that a known zero is
 * written as a sample while an unknown figure leaves none. The label tests call
 * prometheusLabelValue directly for escaping and malformed bytes.
 */
#include "cli/formats/PrometheusFormat.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/ResultBuilder.h"

namespace {

TEST(PrometheusReport, EveryFigureAGaugeWithoutTimestamps) {
    // The exact comparison also fixes the order of the metrics and the absence of others: a single
    // run has no spread, so no coefficient of variation appears. The model holds a quote, a
    // backslash and a line feed, which must all be escaped for the info sample to stay on one
    // line.
    EXPECT_EQ(
        prometheusText(ResultBuilder()
                           .version("1.2.3.4")
                           .model("Model \"X\" \\ 9\nrev 2")
                           .run({100, 40, 20}, 10, 1.5)),
        "# HELP quorvel_score Kernel score in 100,000 operations per second; median of the runs.\n"
        "# TYPE quorvel_score gauge\n"
        "quorvel_score{kernel=\"integer\"} 100\n"
        "quorvel_score{kernel=\"double\"} 40\n"
        "quorvel_score{kernel=\"real48\"} 20\n"
        "# HELP quorvel_run_seconds Time of a run of the three kernels in seconds; median of the "
        "runs.\n"
        "# TYPE quorvel_run_seconds gauge\n"
        "quorvel_run_seconds 1.5\n"
        "# HELP quorvel_k Workload factor k of the last run.\n"
        "# TYPE quorvel_k gauge\n"
        "quorvel_k 10\n"
        "# HELP quorvel_runs Accepted runs.\n"
        "# TYPE quorvel_runs gauge\n"
        "quorvel_runs 1\n"
        "# HELP quorvel_info Program version and CPU model; always 1.\n"
        "# TYPE quorvel_info gauge\n"
        "quorvel_info{version=\"1.2.3.4\",cpu_model=\"Model \\\"X\\\" \\\\ 9\\nrev 2\"} 1\n");
}

// Every HELP text in English, as exporters write them, whatever the program's own language:
// dashboards and alerts of a fleet quote them beside other exporters'.
void expectEnglishHelp(const std::string& text) {
    // Counted so that a text with no HELP line at all fails instead of passing with nothing
    // checked.
    std::size_t helps = 0;
    for (std::size_t at = text.find("# HELP "); at != std::string::npos;
         at = text.find("# HELP ", at + 1)) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        // Without the cast, bytes of non-ASCII text are negative where char is signed, and would
        // pass as below 0x80.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) << line;
        ++helps;
    }
    EXPECT_GT(helps, 0u);
}

// The value of the sample that starts with head, a whole line of text.
double sample(const std::string& text, const std::string& head) {
    // The space after head makes the name and labels match in full: "quorvel_threads" does not
    // find "quorvel_threads_score_sum". A missing sample gives -1, so -1 cannot serve as an
    // expected value in these tests.
    const auto at = text.find("\n" + head + ' ');
    if (at == std::string::npos) return -1;
    // The 2 skips the line break before head and the space after it; stod then stops at the end of
    // the line.
    return std::stod(text.substr(at + head.size() + 2));
}

TEST(PrometheusReport, RepeatedRunsGiveMediansAndTheirSpread) {
    const std::string text = prometheusText(ResultBuilder()
                                                .version("1.2.3.4")
                                                .run({100, 40, 20}, 10, 1.5)
                                                .run({111, 40, 22}, 10, 1.25));
    // With two runs the median is the mean of both: (100 + 111) / 2 = 105.5 here, and (1.5 + 1.25)
    // / 2 = 1.375 seconds below.
    EXPECT_EQ(sample(text, "quorvel_score{kernel=\"integer\"}"), 105.5) << text;
    EXPECT_EQ(sample(text, "quorvel_run_seconds"), 1.375) << text;
    EXPECT_EQ(sample(text, "quorvel_runs"), 2) << text;
    // sample standard deviation over the mean: 7.778 / 105.5, 0 / 40, 1.414 / 21
    EXPECT_NEAR(sample(text, "quorvel_score_coefficient_of_variation{kernel=\"integer\"}"),
                0.0737268, 1e-6);
    // Two equal runs have a known spread of zero, which must be written out; were the sample left
    // out, the helper would return -1 and this would fail.
    EXPECT_EQ(sample(text, "quorvel_score_coefficient_of_variation{kernel=\"double\"}"), 0);
    EXPECT_NEAR(sample(text, "quorvel_score_coefficient_of_variation{kernel=\"real48\"}"),
                0.0673435, 1e-6);
    // An unknown CPU model is no label rather than an empty one.
    EXPECT_NE(text.find("\nquorvel_info{version=\"1.2.3.4\"} 1\n"), std::string::npos) << text;
}

TEST(PrometheusReport, RunsOnEachCpuAndOnManyThreadsKeepTheirFigures) {
    const Result each = ResultBuilder()
                            .version("1.2.3.4")
                            .run({100, 40, 20}, 10, 1.5)
                            .run({50, 40, 10}, 10, 2.0)
                            .cpuRun({0, {100, 40, 20}, {1, 1, 1}, {}})
                            .cpuRun({3, {50, 40, 10}, {0.5, 1, 0.5}, {}});
    const std::string perCpu = prometheusText(each);
    expectEnglishHelp(perCpu);
    EXPECT_EQ(sample(perCpu, "quorvel_cpu_score{cpu=\"3\",kernel=\"integer\"}"), 50) << perCpu;
    EXPECT_EQ(sample(perCpu, "quorvel_cpu_share_of_best{cpu=\"3\",kernel=\"real48\"}"), 0.5);
    // The bare prefix covers the thread count, the sums and the efficiencies at once: none of them
    // may appear without a threads run.
    EXPECT_EQ(perCpu.find("quorvel_threads"), std::string::npos);

    Result many = ResultBuilder().version("1.2.3.4").run({100, 40, 20}, 10, 1.5);
    ThreadsRun threads;
    threads.count = 2;
    threads.k = 10;
    // The second thread has no figure for the third kernel, which is what leaves that kernel
    // without a sum.
    threads.perThread = {{0, {100, 40, 20}, {}}, {1, {90, 40, std::nullopt}, {}}};
    threads.single = {100, 40, 20};
    summarizeThreads(threads);
    many.threads = threads;
    const std::string text = prometheusText(many);
    expectEnglishHelp(text);
    EXPECT_EQ(sample(text, "quorvel_threads"), 2) << text;
    // The sum is 100 + 90 = 190. Efficiency sets it against two threads at the single-thread
    // score: 190 / (2 * 100) = 0.95.
    EXPECT_EQ(sample(text, "quorvel_threads_score_sum{kernel=\"integer\"}"), 190) << text;
    EXPECT_EQ(sample(text, "quorvel_threads_efficiency{kernel=\"integer\"}"), 0.95) << text;
    // A kernel that not every thread finished has no sum to show.
    EXPECT_EQ(text.find("quorvel_threads_score_sum{kernel=\"real48\"}"), std::string::npos);
}

TEST(PrometheusLabelValue, EscapesBackslashQuoteAndLineFeedOnly) {
    // A tab, a carriage return and valid UTF-8 go through unchanged. The literals carry C++
    // escaping on top: "a\\b" is one backslash going in, and "a\\\\b" is two coming out.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text, 3.5 GHz", "plain text, 3.5 GHz"},
        {"a\\b", "a\\\\b"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"two\nlines", "two\\nlines"},
        {"tab\tand\rreturn", "tab\tand\rreturn"},
        {"Процессор №1", "Процессор №1"},
    };
    for (const auto& [value, quoted] : cases) EXPECT_EQ(prometheusLabelValue(value), quoted);
}

TEST(PrometheusLabelValue, MalformedUtf8BecomesReplacementCharacters) {
    // E2 82 is a three-byte character cut short. Each of its two bytes becomes its own U+FFFD (EF
    // BF BD), as does the lone FF, making three in all. The quote after FF is still escaped, so a
    // bad byte does not swallow what follows it.
    EXPECT_EQ(prometheusLabelValue("cut\xE2\x82 \xff\""),
              "cut\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\\\"");
}

}  // namespace

namespace {

TEST(PrometheusReport, KnownConditionsAreGaugesAndWarningsLabelled) {
    Result r = ResultBuilder().version("1.2.3.4").model("M").run({100, 40, 20}, 10, 1.5);
    r.cpu.logical = 16;
    Conditions c;
    c.loadAverage = 0.25;
    // Zero is set on purpose here and for the first kernel's migrations: a figure that was read as
    // zero must give a sample, unlike one never set.
    c.runnableOthers = 0;
    c.power = "battery";
    c.scheduling.nice = -20;
    // The index picks the kernel label: 0 is integer, 1 is double and 2 is real48. Each kernel
    // gets only some of its figures, so a value written under the wrong label shows up below.
    c.kernels[0].migrations = 0;
    c.kernels[2].migrations = 3;
    c.kernels[1].mhz = 2893.5;
    r.conditions = c;
    // Each name becomes the label of its own quorvel_warning sample with the value 1. The battery
    // appears twice in the output, here as a warning and through c.power as quorvel_on_battery.
    r.warnings = {"battery", "migrated"};
    const std::string text = prometheusText(r);
    expectEnglishHelp(text);
    const std::pair<std::string, double> expected[] = {
        {"quorvel_cpu_logical", 16},
        {"quorvel_load_average", 0.25},
        {"quorvel_runnable_others", 0},
        {"quorvel_on_battery", 1},
        {"quorvel_nice", -20},
        {"quorvel_kernel_migrations{kernel=\"integer\"}", 0},
        {"quorvel_kernel_migrations{kernel=\"real48\"}", 3},
        {"quorvel_kernel_mhz{kernel=\"double\"}", 2893.5},
        {"quorvel_warning{warning=\"battery\"}", 1},
        {"quorvel_warning{warning=\"migrated\"}", 1},
    };
    for (const auto& [head, value] : expected) EXPECT_EQ(sample(text, head), value) << head;
    // What Linux did not report has no sample, not a made-up zero.
    for (const char* absent : {"quorvel_cpu_smt", "quorvel_boost", "migrations{kernel=\"double\"}",
                               "quorvel_kernel_throttle_core", "mhz{kernel=\"integer\"}"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

}  // namespace

namespace {

// Milliseconds become the format's seconds; the two probes of a kernel are told apart by a
// label; an unknown figure has no sample.
TEST(PrometheusReport, WhatEachKernelGotOfItsCpu) {
    Result r = ResultBuilder().version("1.2.3.4").model("M").run({100, 40, 20}, 10, 1.5);
    Conditions c;
    // Divided by 1000 on output: 312.5 ms gives 0.3125 s, the delay of 62.5 ms gives 0.0625 s and
    // the steal time of 20 ms gives 0.02 s. Shares, switches and contention keep their values.
    c.kernels[0].wallMs = 312.5;
    c.kernels[0].cpuTimeShare = 0.75;
    c.kernels[0].runDelayMs = 62.5;
    c.kernels[0].involuntarySwitches = 9;
    c.kernels[0].stealMs = 20;
    c.kernels[0].contentionBefore = 1.0;
    c.kernels[0].contentionAfter = 1.5;
    // Only the later probe is set for this kernel, so its "after" sample must appear without a
    // "before" beside it.
    c.kernels[2].contentionAfter = 1.25;
    r.conditions = c;
    const std::string text = prometheusText(r);
    expectEnglishHelp(text);
    const std::pair<std::string, double> expected[] = {
        {"quorvel_kernel_wall_seconds{kernel=\"integer\"}", 0.3125},
        {"quorvel_kernel_cpu_time_share{kernel=\"integer\"}", 0.75},
        {"quorvel_kernel_run_delay_seconds{kernel=\"integer\"}", 0.0625},
        {"quorvel_kernel_involuntary_switches{kernel=\"integer\"}", 9},
        {"quorvel_kernel_steal_seconds{kernel=\"integer\"}", 0.02},
        {"quorvel_kernel_contention{kernel=\"integer\",when=\"before\"}", 1.0},
        {"quorvel_kernel_contention{kernel=\"integer\",when=\"after\"}", 1.5},
        {"quorvel_kernel_contention{kernel=\"real48\",when=\"after\"}", 1.25},
    };
    for (const auto& [head, value] : expected) EXPECT_EQ(sample(text, head), value) << head;
    EXPECT_NE(text.find("# HELP quorvel_kernel_contention Core throughput probe"),
              std::string::npos)
        << text;
    // The last two fragments start at the brace, so they rule out the label sets under whatever
    // metric name; the final one stops after "when" and covers both probes of the double kernel.
    for (const char* absent : {"wall_seconds{kernel=\"double\"}",
                               "{kernel=\"real48\",when=\"before\"}", "{kernel=\"double\",when"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

}  // namespace
