/*
 * Checks the JSON form of a Result both ways: what toJson() writes, what readResult() makes of it,
 * and which documents and files are refused. kSample, built on sampleConditions(), is written,
 * read back, and altered to resemble an older form or to add runs on several CPUs and threads.
 * Refusals share one parameterised test, in which a NotAResult pairs a document with its exact
 * message; withRun() and the constants near it assemble such documents from fragments. The last
 * tests go through files, where the file's kind and size and the result's own mark of validity
 * count too.
 */
#include "result/ResultJson.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/ResultBuilder.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using json = nlohmann::ordered_json;

// Conditions only partly known, as on a virtual machine without cpufreq.
Conditions sampleConditions() {
    // kernels is indexed in the order of the scores: 0 is integer, 1 double, 2 real48.
    Conditions c;
    c.virtualization = "KVM";
    c.clocksource = "kvm-clock";
    c.loadAverage = 1.03;
    c.runnableOthers = 0;
    c.scheduling = {"SCHED_OTHER", -20};
    // In order: the CPU at the start and at the end, the migrations, the throttling of core and
    // package, the measured MHz, and the scaling MHz at the start and at the end. The three
    // unknown values stand between known ones, so a shifted field would show up in the JSON.
    c.kernels[0] = {3, 3, 0, std::nullopt, std::nullopt, std::nullopt, 2900.0, 2901.5};
    c.kernels[2].mhz = 2895.25;
    c.kernels[2].wallMs = 312.5;
    c.kernels[2].cpuTimeShare = 0.96875;
    c.kernels[2].runDelayMs = 9.75;
    c.kernels[2].involuntarySwitches = 14;
    c.kernels[2].stealMs = 20.0;
    c.kernels[2].contentionBefore = 1.0;
    c.kernels[2].contentionAfter = 1.375;
    c.kernels[1].contentionAfter = 1.25;  // the probe before it failed
    return c;
}

// Two runs under those conditions, the first logged, the second not.
const Result kSample = ResultBuilder()
                           .version("1.0.1.3")
                           .cpu({"AMD EPYC", std::nullopt, 15, false})
                           .conditions(sampleConditions())
                           .warnings({"virtual_machine"})
                           .reference("AMD K6-2 450", {654, 336, 67})
                           .logPath("/home/user/Quorvel.txt")
                           .host({"bench-07", "42daeebb5b8445189ad4969fbb8c3dde", "6.1.0-18-amd64",
                                  "Debian GNU/Linux 12 (bookworm)"})
                           .timestamp("2026-12-22T05:40:12Z")
                           .singleRun({10,
                                       1.25,
                                       {150000, 30000, 2727},
                                       LogOutcome{true, {}, {}},
                                       sampleConditions(),
                                       {"virtual_machine"}})
                           .singleRun({10,
                                       1.5,
                                       {120000, 30001, 2500},
                                       LogOutcome{false, "open_failed", "cannot open"},
                                       sampleConditions(),
                                       {"virtual_machine", "migration"}});

TEST(ResultJson, WritesTheFieldsInTheirPlaces) {
    const json j = toJson(kSample);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    // ordered_json keeps its keys in the order of insertion, so this checks their order as well as
    // their names. kSample has no runs per CPU or on threads, and those keys are left out
    // altogether, whereas a single unknown value keeps its key and is null.
    EXPECT_EQ(keys, (std::vector<std::string>{"schema_version", "tool", "timestamp", "host",
                                              "version", "valid", "cpu", "conditions", "warnings",
                                              "k", "elapsed_seconds", "scores", "reference", "log",
                                              "runs", "summary"}));
    // The governor is unknown in kSample: its key stays, with null.
    EXPECT_EQ(j["cpu"], json::parse(R"({"model": "AMD EPYC", "governor": null, "logical": 15,
                                        "smt": false})"));
    // Neither probe of the integer kernel is known, so contention is null as a whole. Where one of
    // the two is known, as for the double kernel below, it is an object with null for the other.
    EXPECT_EQ(j["conditions"]["kernels"]["integer"],
              json::parse(R"({"cpu_start": 3, "cpu_end": 3, "migrations": 0,
                  "throttle_core": null, "throttle_package": null, "mhz": null,
                  "scaling_mhz_start": 2900.0, "scaling_mhz_end": 2901.5, "wall_ms": null,
                  "cpu_time_share": null, "run_delay_ms": null, "involuntary_switches": null,
                  "steal_ms": null, "contention": null})"));
    const json& real48 = j["conditions"]["kernels"]["real48"];
    EXPECT_EQ(real48["wall_ms"], 312.5);
    EXPECT_EQ(real48["cpu_time_share"], 0.96875);
    EXPECT_EQ(real48["run_delay_ms"], 9.75);
    EXPECT_EQ(real48["involuntary_switches"], 14);
    EXPECT_EQ(real48["steal_ms"], 20.0);
    EXPECT_EQ(real48["contention"], json::parse(R"({"before": 1.0, "after": 1.375})"));
    EXPECT_EQ(j["conditions"]["kernels"]["double"]["contention"],
              json::parse(R"({"before": null, "after": 1.25})"));
    EXPECT_EQ(j["conditions"]["scheduling"],
              json::parse(R"({"policy": "SCHED_OTHER", "nice": -20})"));
    // sampleConditions() never sets boost, so it is written as unknown and not as false.
    EXPECT_TRUE(j["conditions"]["boost"].is_null());
    // Medians of two: halfway values stay exact, whole ones stay integers.
    EXPECT_EQ(j["scores"], json::parse(R"({"integer": 135000, "double": 30000.5,
                                           "real48": 2613.5})"));
    // The median of two runs is their mean: (1.25 + 1.5) / 2 here, and for the scores above
    // (150000 + 120000) / 2 = 135000 and (30000 + 30001) / 2 = 30000.5.
    EXPECT_DOUBLE_EQ(j["elapsed_seconds"].get<double>(), 1.375);
    // The first run was logged and the second was not. One failure is enough for the document's
    // own log to say written: false, with the code and message of the run that failed.
    EXPECT_EQ(j["log"], json::parse(R"({"written": false, "path": "/home/user/Quorvel.txt",
                                        "code": "open_failed", "error": "cannot open"})"));
    // A run's own entry has no path, which stands once in the document's log. A log that was
    // written has null for both code and error.
    EXPECT_EQ(j["runs"][0]["log"],
              json::parse(R"({"written": true, "code": null, "error": null})"));
    EXPECT_EQ(j["runs"][1]["warnings"], json::parse(R"(["virtual_machine", "migration"])"));
    // The smaller of the two runs' 2727 and 2500.
    EXPECT_EQ(j["summary"]["real48"]["minimum"], 2500);
    EXPECT_EQ(j["schema_version"], 1);
    EXPECT_EQ(j["tool"], json::parse(R"({"name": "quorvel-cli", "version": "1.0.1.3"})"));
    EXPECT_EQ(j["timestamp"], "2026-12-22T05:40:12Z");
    EXPECT_EQ(j["host"]["hostname"], "bench-07");
    EXPECT_EQ(j["host"]["id"], "42daeebb5b8445189ad4969fbb8c3dde");
    EXPECT_EQ(j["host"]["kernel"], "6.1.0-18-amd64");
    EXPECT_EQ(j["host"]["os"], "Debian GNU/Linux 12 (bookworm)");
}

TEST(ResultJson, ReadsBackWhatItWrote) {
    const Result original = kSample;
    const Result back = readResult(toJson(original).dump());
    // Comparing the two JSON forms covers what the writer puts out, but a field it left out would
    // be missing from both alike. The checks after it therefore look into the Result itself.
    EXPECT_EQ(toJson(back), toJson(original));
    EXPECT_EQ(back.runs[1].log->error, "cannot open");
    EXPECT_EQ(back.conditions->kernels[2].mhz, 2895.25);
    EXPECT_EQ(back.conditions->kernels[2].involuntarySwitches, 14);
    EXPECT_EQ(back.conditions->kernels[2].contentionAfter, 1.375);
    // This null stood inside a contention object whose after was known, so half a pair survives
    // the round trip.
    EXPECT_EQ(back.conditions->kernels[1].contentionBefore, std::nullopt);
    EXPECT_EQ(back.cpu.governor, std::nullopt);
}

// A result written before the kernels' CPU time and the core's probe were read.
TEST(ResultJson, ReadsKernelConditionsWithoutCpuTimeOrContention) {
    json j = toJson(kSample);
    // Only the first run's copy loses these keys. The document's own conditions keep theirs, so
    // the run's values have to come back unknown and not be filled in from there.
    for (const char* key : {"wall_ms", "cpu_time_share", "run_delay_ms", "involuntary_switches",
                            "steal_ms", "contention"})
        j["runs"][0]["conditions"]["kernels"]["real48"].erase(key);
    const Result back = readResult(j.dump());
    const KernelConditions& k = back.runs[0].conditions->kernels[2];
    // A missing key costs its own field alone: what the kernel still has is read as before.
    EXPECT_EQ(k.mhz, 2895.25);
    EXPECT_EQ(k.wallMs, std::nullopt);
    EXPECT_EQ(k.cpuTimeShare, std::nullopt);
    EXPECT_EQ(k.runDelayMs, std::nullopt);
    EXPECT_EQ(k.involuntarySwitches, std::nullopt);
    EXPECT_EQ(k.stealMs, std::nullopt);
    EXPECT_EQ(k.contentionBefore, std::nullopt);
    EXPECT_EQ(k.contentionAfter, std::nullopt);
}

// Where the runs ran: each CPU's shares, the threads with one kernel a signal stopped.
TEST(ResultJson, ReadsBackRunsOnEachCpuAndOnThreads) {
    Result original = kSample;
    // Each entry holds the CPU, its three scores, its three shares and, last, its share of CPU
    // time. The second entry leaves the last one out, which makes it unknown.
    original.perCpu = std::vector<CpuRun>{{0, {150000, 30000, 2727}, {1.0, 1.0, 1.0}, 0.75},
                                          {1, {120000, 30001, 2500}, {0.8, 1.0, 0.9167}}};
    ThreadsRun threads;
    threads.count = 2;
    threads.k = 10;
    // Thread 1 has no real48 score, as when a signal stopped that kernel; its share of CPU time is
    // left out as well.
    threads.perThread = {{0, {140000, 29000, 2600}, 0.5}, {1, {138000, 29500, std::nullopt}}};
    threads.single = {150000, 30000, 2727};
    threads.interrupted = true;
    // Works out the sum and the efficiency from the fields set above, so it has to come after them
    // and before threads is copied into the result.
    summarizeThreads(threads);
    original.threads = threads;
    const json written = toJson(original);
    // 140000 + 138000 = 278000 and 29000 + 29500 = 58500. With one thread's real48 score missing
    // the sum is null, not the other thread's 2600 alone, and the efficiency checked next is null
    // with it.
    EXPECT_EQ(written["threads"]["sum"],
              json::parse(R"({"integer": 278000, "double": 58500, "real48": null})"));
    EXPECT_EQ(written["threads"]["efficiency"]["real48"], nullptr);
    // Efficiency is the sum over the thread count times the score of a single thread: 278000 / (2
    // * 150000), about 0.927.
    EXPECT_DOUBLE_EQ(written["threads"]["efficiency"]["integer"].get<double>(),
                     278000.0 / 300000.0);
    EXPECT_EQ(written["per_cpu"][0]["cpu_time_share"], 0.75);
    EXPECT_EQ(written["per_cpu"][1]["cpu_time_share"], nullptr);
    EXPECT_EQ(written["threads"]["per_thread"][0]["cpu_time_share"], 0.5);
    const Result back = readResult(written.dump());
    // Compares with the document written before the read, so sum and efficiency have to survive
    // the round trip too.
    EXPECT_EQ(toJson(back), written);
    EXPECT_EQ(back.threads->perThread[1].scores[2], std::nullopt);
    EXPECT_EQ(back.perCpu->at(0).cpuTimeShare, 0.75);
    EXPECT_EQ(back.perCpu->at(1).cpuTimeShare, std::nullopt);
    EXPECT_EQ(back.threads->perThread[0].cpuTimeShare, 0.5);
}

// The first JSON form the console wrote, before it reported conditions.
TEST(ResultJson, ReadsAResultWithoutConditions) {
    // What this form lacks has a fixed reading: without valid the result is valid, without
    // conditions they are unknown, without warnings there are none. later and something_new are
    // fields the reader does not know, and it passes over them at either depth.
    const Result r = readResult(R"({"version": "1.0.1.3",
        "cpu": {"model": null, "governor": "performance"}, "k": 2, "elapsed_seconds": 1.2,
        "scores": {"integer": 7, "double": 8, "real48": 9},
        "reference": {"name": "AMD K6-2 450", "scores": {"integer": 654, "double": 336,
                                                         "real48": 67}},
        "log": {"written": false, "path": null, "error": null},
        "runs": [{"k": 2, "elapsed_seconds": 1.2, "scores": {"integer": 7, "double": 8,
                  "real48": 9}, "log": {"written": false, "error": null}, "later": [1]}],
        "summary": {}, "something_new": true})");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.cpu.governor, "performance");
    EXPECT_FALSE(r.conditions.has_value());
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.logPath, std::nullopt);
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.runs[0].scores, (Scores{7, 8, 9}));
    EXPECT_EQ(r.runs[0].log, std::nullopt);
}

// text is a whole document as it would arrive, and message is the complete what() expected for it.
struct NotAResult {
    std::string text;
    std::string message;
};

// Lies in the same unnamed namespace as NotAResult, where argument-dependent lookup finds it.
// Without it googletest would show a parameter as the struct's raw bytes.
void PrintTo(const NotAResult& c, std::ostream* os) {
    *os << c.text;
}

// Holds no state of its own; TEST_P needs a class to hang the parameter on.
class NotAResultTest : public testing::TestWithParam<NotAResult> {};

TEST_P(NotAResultTest, IsRefusedWithTheFaultNamed) {
    try {
        readResult(GetParam().text);
        // Records the failure and returns without throwing, so the handler below does not see it.
        // An exception of another type fails the test as well.
        FAIL() << "accepted";
    } catch (const ResultError& error) {
        // The whole message is compared, so a change to a message's wording has to be made in the
        // tables below too.
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// A fragment without braces or commas around it, to be joined into a document. Its own values are
// acceptable, so a document that uses it is refused for something else.
constexpr const char* kReference =
    R"("reference": {"name": "x", "scores": {"integer": 1, "double": 2, "real48": 3}})";

// A message names the way down to the value at fault, such as runs[0].scores.double for the 2.5.
// Where a document has more than one fault, the rows also fix which is named: {"runs": []} has an
// empty list as well, but the missing version is what it is refused for.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotAResultTest,
    testing::Values(
        NotAResult{"Тест выполнен: 12/22/26", "не JSON: ошибка разбора в байте 1"},
        NotAResult{"", "не JSON: ошибка разбора в байте 1"},
        NotAResult{"[1, 2]", "не результат: документ не объект JSON"},
        NotAResult{R"({"runs": []})", "не результат: нет поля «version»"},
        NotAResult{std::string(R"({"version": "1", )") + kReference + R"(, "runs": []})",
                   "не результат: поле «runs» должно быть непустым массивом"},
        NotAResult{std::string(R"({"version": "1", )") + kReference +
                       R"(, "runs": [{"k": 2, "elapsed_seconds": 1,
                         "scores": {"integer": 1, "double": 2.5, "real48": 3}}]})",
                   "не результат: поле «runs[0].scores.double» должно быть целым числом"},
        NotAResult{std::string(R"({"version": "1", )") + kReference +
                       R"(, "runs": [{"k": 2, "elapsed_seconds": 1,
                         "scores": {"integer": 1, "double": 2, "real48": 3},
                         "conditions": {"scheduling": {"nice": "low"}}}]})",
                   "не результат: поле «runs[0].conditions.scheduling.nice» должно быть целым "
                   "числом"},
        NotAResult{std::string(R"({"version": "1", )") + kReference +
                       R"(, "runs": [{"k": 2, "elapsed_seconds": 1,
                         "scores": {"integer": 1, "double": 2, "real48": 3},
                         "conditions": {"kernels": {"double": {"contention": 1.5}}}}]})",
                   "не результат: поле «runs[0].conditions.kernels.double.contention» должно "
                   "быть объектом"},
        NotAResult{R"({"version": 1})", "не результат: поле «version» должно быть строкой"}));

// A result with one run whose fields are `run`, and `root` before the rest of the document.
std::string withRun(const std::string& run, const std::string& root = "") {
    // root comes straight after the opening brace, so unless it is empty it has to end with a
    // comma, as in "valid": false, with a space after it. run goes between the braces of the one
    // run and needs no comma of its own.
    return R"({)" + root + R"("version": "1", )" + kReference + R"(, "runs": [{)" + run + "}]}";
}

// Used alone where a case brings its own k or time, so that the scores cannot be the reason for a
// refusal.
const std::string kScores = R"("scores": {"integer": 1, "double": 2, "real48": 3})";
// Joined from kScores and so defined after it. withRun(kRun) by itself is an acceptable document;
// a case that refuses it with a root is about that root.
const std::string kRun = R"("k": 2, "elapsed_seconds": 1, )" + kScores;

// What another machine, tool or hand may send; never read as something the program wrote.
INSTANTIATE_TEST_SUITE_P(
    Hostile, NotAResultTest,
    testing::Values(
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": 1e400, )" + kScores),
                   "не результат: число за пределами чисел с плавающей точкой"},
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": -1e400, )" + kScores),
                   "не результат: число за пределами чисел с плавающей точкой"},
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": 1,
                       "scores": {"integer": 18446744073709551615, "double": 2, "real48": 3})"),
                   "не результат: поле «runs[0].scores.integer» должно быть целым числом от 0 до "
                   "9223372036854775807"},
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": 1,
                              "scores": {"integer": 1, "double": -5, "real48": 3})"),
                   "не результат: поле «runs[0].scores.double» должно быть целым числом от 0 до "
                   "9223372036854775807"},
        // Only a run at k = 250 is accepted with a kernel across midnight, and only at -1 s.
        NotAResult{withRun(R"("k": 50, "elapsed_seconds": -1, )" + kScores),
                   "не результат: поле «runs[0].elapsed_seconds» должно быть числом секунд от 0 "
                   "до 86400"},
        NotAResult{withRun(R"("k": 250, "elapsed_seconds": -2, )" + kScores),
                   "не результат: поле «runs[0].elapsed_seconds» должно быть числом секунд от 0 "
                   "до 86400"},
        NotAResult{std::string(R"({"version": "1", "reference": {"name": "x", "scores":
                       {"integer": 18446744073709551615, "double": 2, "real48": 3}},
                       "runs": [{)") +
                       kRun + "}]}",
                   "не результат: поле «reference.scores.integer» должно быть целым числом от 0 "
                   "до 9223372036854775807"},
        NotAResult{withRun(R"("k": 3, "elapsed_seconds": 1, )" + kScores),
                   "не результат: поле «runs[0].k» должно быть одним из 2, 10, 50, 250"},
        NotAResult{withRun(R"("k": 18446744073709551615, "elapsed_seconds": 1, )" + kScores),
                   "не результат: поле «runs[0].k» должно быть целым числом от -2147483648 до "
                   "2147483647"},
        // Two such times would make an infinite median.
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": 1.7e308, )" + kScores),
                   "не результат: поле «runs[0].elapsed_seconds» должно быть числом секунд от 0 "
                   "до 86400"},
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": -1, )" + kScores),
                   "не результат: поле «runs[0].elapsed_seconds» должно быть числом секунд от 0 "
                   "до 86400"},
        NotAResult{withRun(kRun, R"("schema_version": 99, )"),
                   "схема результата версии 99 новее, чем знает эта программа (1)"},
        NotAResult{withRun(kRun, R"("schema_version": "1", )"),
                   "не результат: поле «schema_version» должно быть целым числом"},
        NotAResult{withRun(kRun, R"("valid": "yes", )"),
                   "не результат: поле «valid» должно быть true или false"},
        NotAResult{withRun(R"("k": 2, "elapsed_seconds": 1, "scores": [1, 2, 3])"),
                   "не результат: поле «runs[0].scores» должно быть объектом"},
        NotAResult{withRun(R"("k": "2", "elapsed_seconds": 1, )" + kScores),
                   "не результат: поле «runs[0].k» должно быть целым числом"},
        NotAResult{std::string(100000, '[') + std::string(100000, ']'),
                   "не результат: вложенность глубже 64"},
        // Deep, and followed by more: once a stack overflow in copying the document.
        NotAResult{withRun(kRun, R"("later": )" + std::string(100000, '[') +
                                     std::string(100000, ']') + ", "),
                   "не результат: вложенность глубже 64"}));

// A program that reads a kernel across midnight as -1 s scores it negative and accepts the run
// at k = 250; such a result is read, and its medians are negative.
TEST(ResultJson, ReadsARunAtTheLargestWorkloadAcrossMidnight) {
    // Negative scores are taken here along with k = 250 and -1 s. In the cases above -1 s is
    // refused at k = 50, and so is a score of -5 in a run at k = 2 that took 1 s. The real48 score
    // is -(2^63 - 1), one above the smallest int64.
    const Result r = readResult(withRun(R"("k": 250, "elapsed_seconds": -1,
        "scores": {"integer": -3000, "double": 2, "real48": -9223372036854775807})"));
    EXPECT_EQ(r.runs[0].elapsedSeconds, -1);
    EXPECT_EQ(r.runs[0].scores[0], -3000);
    EXPECT_EQ(r.runs[0].scores[2], -INT64_MAX);
    // With a single run the median is that run's score, and it keeps its sign when written.
    EXPECT_EQ(toJson(r)["scores"]["integer"], -3000);
}

// The edges that a result may hold: the largest score and the longest time of a run.
TEST(ResultJson, ReadsTheLargestValuesItCouldHaveWritten) {
    // The time is just under the limit of 86400 s, and the integer score is 2^63 - 1, the largest
    // int64. The double score of 0 is the lower edge of what an ordinary run may hold.
    const Result r = readResult(withRun(R"("k": 250, "elapsed_seconds": 86399.999,
        "scores": {"integer": 9223372036854775807, "double": 0, "real48": 3})"));
    // The score has to be read as an integer: by way of a double, 2^63 - 1 would round up to 2^63,
    // which no int64 can hold.
    EXPECT_EQ(r.runs[0].scores[0], INT64_MAX);
    EXPECT_EQ(r.runs[0].k, 250);
    // A median at 2^63 as a double is written as a number, never converted to an int64.
    EXPECT_EQ(toJson(r)["scores"]["integer"].get<double>(), 0x1p63);
    // Nesting where the reader looks for nothing is passed over, up to the deepest taken.
    const std::string deep = std::string(63, '[') + std::string(63, ']');
    // The root object is one level and the 63 arrays inside it make 64, which is still taken; the
    // refusals above say "deeper than 64".
    EXPECT_EQ(readResult(withRun(kRun, R"("later": )" + deep + ", ")).runs.size(), 1u);
    // Brackets inside a string, after an escaped quote, nest nothing.
    const std::string text = R"("later": "\")" + std::string(100, '[') + R"(", )";
    // The string holds 100 brackets, more than the limit of 64. Were the escaped quote taken for
    // the string's end, they would be counted as nesting and the document refused.
    EXPECT_EQ(readResult(withRun(kRun, text)).runs.size(), 1u);
}

TEST(ResultJson, AFileThatCannotBeReadIsNamedByItsReason) {
    const TemporaryDirectory dir;
    const std::filesystem::path fifo = dir.path() / "fifo.json";
    // Nothing ever opens this FIFO for writing, so a reader that opened it with a blocking call
    // would wait here for good.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: above the limit without a byte on the disk.
    const std::filesystem::path large = dir.path() / "large.json";
    // The temporary stream closes at the end of the statement, so the brace is in the file before
    // the next line changes its size.
    std::ofstream(large) << "{";
    // Growing a file this way fills it with zero bytes up to the new size, here one byte above the
    // limit.
    std::filesystem::resize_file(large, kResultFileLimit + 1);
    const struct {
        std::filesystem::path path;
        // Only the start of the message: after "не удалось открыть: " comes a text that this table
        // does not fix.
        std::string reason;
    } cases[] = {
        {dir.path() / "no-such-quorvel-result.json", "не удалось открыть: "},
        {dir.path(), "не обычный файл"},
        {fifo, "не обычный файл"},
        {"/dev/zero", "не обычный файл"},
        {"/dev/urandom", "не обычный файл"},
        {large, "больше 512 МиБ"},
    };
    // The two devices have no end, so a reader that took them for files and read to the end would
    // not return. They have to be refused by their kind, before any size could count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            readResultFile(c.path);
            // Lets the loop go on, so one file wrongly accepted does not hide the others.
            ADD_FAILURE() << "read";
        } catch (const ResultError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.reason)) << error.what();
        }
    }
}

// The same file goes to both functions. readResultFile() hands over the mark in valid and leaves
// the decision to its caller; readValidResultFile() turns it into a ResultError, so a caller of
// that one never gets such a result.
TEST(ResultJson, AResultMarkedNotValidIsReadButNotTakenAsValid) {
    const TemporaryDirectory dir;
    const std::filesystem::path path = dir.path() / "invalid.json";
    // The rest of the document is acceptable, so valid: false is the one thing that sets the two
    // functions apart here.
    std::ofstream(path) << withRun(kRun, R"("valid": false, )");
    EXPECT_FALSE(readResultFile(path).valid);
    try {
        readValidResultFile(path);
        FAIL() << "taken as valid";
    } catch (const ResultError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "результат недействителен (valid: false), его оценки не в счёт");
    }
}

}  // namespace
