#include "cli/run/PlacedRuns.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bench/Affinity.h"
#include "bench/ParallelRun.h"
#include "cli/run/FinishedRun.h"
#include "tests/support/CommandHarness.h"
#include "tests/support/FixtureTree.h"
#include "tests/support/NoCycleCounter.h"

// --each-cpu and --threads driven by kernels that take no time: each ends on its bound at a
// time of the test's choosing, by the CPU it runs on and by whether it runs on the thread that
// started the command. Nothing here writes a results file.
namespace {

// Two CPUs this process may use.
std::vector<int> twoCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

TimeOfDay at(double ms) {
    const int whole = static_cast<int>(std::lround(ms));
    return {10, 0, whole / 1000, whole % 1000};
}

// A run of 0.5 s, 0.75 s and 1.5 s at k = 2, accepted at once: integer 12000, double 4000,
// 48-bit 400. Slower by `slowdown` on the CPUs named there, and by `parallel` on any thread
// but the one that created the engine.
class PlacedEngine : public RunEngine {
public:
    std::map<int, double> slowdown;
    double parallel = 1;
    bool miscountInParallel = false;  // the 48-bit kernel of every other thread ends on 1

    TimeOfDay now() override { return at(0); }
    KernelResult integerKernel(std::uint8_t k) override {
        return {-50000000.0L * k, at(0), at(500 * factor())};
    }
    KernelResult doubleKernel(std::uint8_t k) override {
        return {-25000000.0L * k, at(0), at(750 * factor())};
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        const bool parallelThread = !pthread_equal(pthread_self(), creator_);
        return {miscountInParallel && parallelThread ? 1.0L : -5000000.0L * k, at(0),
                at(1500 * factor())};
    }

private:
    double factor() const {
        const auto slow = slowdown.find(runningCpu());
        return (slow != slowdown.end() ? slow->second : 1.0) *
               (pthread_equal(pthread_self(), creator_) ? 1.0 : parallel);
    }
    pthread_t creator_ = pthread_self();
};

// A command of PlacedRuns on a machine of which only /proc/cpuinfo is known.
template <typename Command>
Outcome runPlaced(Command command, OutputFormat format = OutputFormat::Json) {
    CliOptions options;
    options.format = format;
    options.log = false;
    const FixtureTree machine;
    machine.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU\n");
    NoCycleCounter cycles;
    ConditionsProbe probe(machine.root(), cycles, {});
    return printedBy([&](const Console& console) { return command(options, probe, console); });
}

// Pinning changes the test process's own CPU; every test gives it all its CPUs back.
class PlacedRunsTest : public testing::Test {
protected:
    void SetUp() override { sched_getaffinity(0, sizeof allowed_, &allowed_); }
    void TearDown() override { sched_setaffinity(0, sizeof allowed_, &allowed_); }
    PlacedEngine engine;
    const std::vector<int> cpus = twoCpus();

private:
    cpu_set_t allowed_;
};

TEST_F(PlacedRunsTest, EachCpuRunsOnEveryCpuInTurnAndSharesTheBest) {
    ASSERT_EQ(cpus.size(), 2u) << "needs two CPUs";
    engine.slowdown[cpus[1]] = 2;
    const Outcome o =
        runPlaced([&](const CliOptions& options, ConditionsProbe& probe, const Console& console) {
            return runEachCpu(options, engine, probe, console, cpus);
        });
    ASSERT_EQ(o.status, 0) << o.err;
    const auto json = nlohmann::json::parse(o.out);
    const auto expected = nlohmann::json::parse(
        R"([{"cpu": 0, "scores": {"integer": 12000, "double": 4000, "real48": 400},
             "share_of_best": {"integer": 1.0, "double": 1.0, "real48": 1.0}},
            {"cpu": 1, "scores": {"integer": 6000, "double": 2000, "real48": 200},
             "share_of_best": {"integer": 0.5, "double": 0.5, "real48": 0.5}}])");
    ASSERT_EQ(json["per_cpu"].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(json["per_cpu"][i]["cpu"], cpus[i]);
        EXPECT_EQ(json["per_cpu"][i]["scores"], expected[i]["scores"]);
        EXPECT_EQ(json["per_cpu"][i]["share_of_best"], expected[i]["share_of_best"]);
    }
    EXPECT_EQ(json["runs"].size(), 2u);
    EXPECT_EQ(json["log"]["written"], false);
    EXPECT_NE(o.err.find("--each-cpu не добавляет записей в Quorvel.txt"), std::string::npos)
        << o.err;
}

TEST_F(PlacedRunsTest, ThreadsScoreEachThreadTheirSumAndTheEfficiency) {
    ASSERT_EQ(cpus.size(), 2u) << "needs two CPUs";
    engine.parallel = 1.6;  // integer 7500, double 2500, 48-bit 250 on each thread
    const Outcome o =
        runPlaced([&](const CliOptions& options, ConditionsProbe& probe, const Console& console) {
            return runThreads(options, engine, probe, console, cpus);
        });
    ASSERT_EQ(o.status, 0) << o.err;
    const auto threads = nlohmann::json::parse(o.out)["threads"];
    EXPECT_EQ(threads["count"], 2);
    EXPECT_EQ(threads["k"], 2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(threads["per_thread"][i]["cpu"], cpus[i]);
        EXPECT_EQ(threads["per_thread"][i]["scores"],
                  nlohmann::json::parse(R"({"integer": 7500, "double": 2500, "real48": 250})"));
    }
    EXPECT_EQ(threads["sum"],
              nlohmann::json::parse(R"({"integer": 15000, "double": 5000, "real48": 500})"));
    EXPECT_EQ(threads["single"],
              nlohmann::json::parse(R"({"integer": 12000, "double": 4000, "real48": 400})"));
    for (const char* kernel : {"integer", "double", "real48"})
        EXPECT_DOUBLE_EQ(threads["efficiency"][kernel].get<double>(), 0.625) << kernel;
    EXPECT_EQ(threads["interrupted"], false);
    EXPECT_NE(o.err.find("--threads не добавляет записей в Quorvel.txt"), std::string::npos);
}

// A thread's kernel that miscounted makes the whole result invalid, as in a single run.
TEST_F(PlacedRunsTest, AThreadThatMiscountedEndsWithStatusThree) {
    ASSERT_EQ(cpus.size(), 2u) << "needs two CPUs";
    engine.miscountInParallel = true;
    const Outcome o =
        runPlaced([&](const CliOptions& options, ConditionsProbe& probe, const Console& console) {
            return runThreads(options, engine, probe, console, cpus);
        });
    EXPECT_EQ(o.status, 3) << o.err;
    const auto json = nlohmann::json::parse(o.out);
    EXPECT_EQ(json["valid"], false);
    EXPECT_EQ(json["miscount"]["kernel"], "real48");
    EXPECT_NE(o.err.find("не выполнил заданную работу"), std::string::npos) << o.err;
}

// A CPU's number as the label column of the text reports shows it, 14 characters wide.
std::string cpuLabel(int cpu) {
    const std::string number = std::to_string(cpu);
    return number + std::string(14 - number.size(), ' ');
}

TEST_F(PlacedRunsTest, TheThreadsTextReportEndsWithWhyNothingWasWritten) {
    ASSERT_EQ(cpus.size(), 2u) << "needs two CPUs";
    engine.parallel = 2;
    const Outcome o = runPlaced(
        [&](const CliOptions& options, ConditionsProbe& probe, const Console& console) {
            return runThreads(options, engine, probe, console, cpus);
        },
        OutputFormat::Text);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.starts_with("Потоков: 2, k = 2, каждый на своём ЦП\n")) << o.out;
    EXPECT_NE(o.out.find("\nСумма              12000      4000       400\n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\nЭффективность       0.50      0.50      0.50\n"), std::string::npos)
        << o.out;
    // Kernels that take no time have no share of their CPU.
    EXPECT_NE(o.out.find("\n\nЦП               32 бита   64 бита    48 бит   Доля ЦП\n" +
                         cpuLabel(cpus[0]) + "      6000      2000       200        —\n" +
                         cpuLabel(cpus[1]) +
                         "      6000      2000       200        —\n"
                         "\n"
                         "Сумма              12000      4000       400\n"
                         "Один поток         12000      4000       400\n"
                         "Эффективность       0.50      0.50      0.50\n\n"),
              std::string::npos)
        << o.out;
    EXPECT_TRUE(o.out.ends_with("В Quorvel.txt не записано: он хранит одиночные прогоны.\n"));
}

TEST_F(PlacedRunsTest, TheEachCpuTextReportIsATableOfScoresAndShares) {
    ASSERT_EQ(cpus.size(), 2u) << "needs two CPUs";
    engine.slowdown[cpus[1]] = 2;
    const Outcome o = runPlaced(
        [&](const CliOptions& options, ConditionsProbe& probe, const Console& console) {
            return runEachCpu(options, engine, probe, console, cpus);
        },
        OutputFormat::Text);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(
        o.out,
        "Оценки на каждом ЦП и их доля от лучшего ЦП:\n"
        "\n"
        "ЦП               32 бита      доля   64 бита      доля    48 бит      доля   Доля ЦП\n" +
            cpuLabel(cpus[0]) +
            "     12000      1.00      4000      1.00       400      1.00        —\n" +
            cpuLabel(cpus[1]) +
            "      6000      0.50      2000      0.50       200      0.50        —\n"
            "\n"
            "32 бита — ALU (целочисленные вычисления),\n"
            "64 бита — FPU (вычисления с плавающей точкой),\n"
            "48 бит — вычисления с плавающей точкой в ALU.\n"
            "Доля ЦП — наименьшая доля своего времени, которую тест провёл на своём ЦП.\n"
            "В Quorvel.txt не записано: он хранит одиночные прогоны.\n");
}

// Threads that the system would not all start end the command before any result: one line
// of how many it started of how many and why, and a status of its own.
TEST(PlacedRunsFailure, ThreadsTheSystemRefusedAreOneLineAndStatusEight) {
    CliOptions options;
    options.format = OutputFormat::Json;
    Result result;
    const Outcome o = printedBy([&](const Console& console) {
        return endOnFailure(options, result, console, "прогон не закончен", []() -> int {
            throw ThreadsUnavailable(
                std::make_error_code(std::errc::resource_unavailable_try_again), 7, 15);
        });
    });
    EXPECT_EQ(o.status, 8);
    EXPECT_TRUE(o.out.empty()) << o.out;
    const std::string& line = o.err;
    EXPECT_TRUE(line.starts_with("quorvel-cli: запущено потоков: 7 из 15: ")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
}

TEST(Placement, OnlineCpusBoundCpuAndThreads) {
    const std::vector<int> online{0, 2, 1, 3};  // cores first: 0 and 2 are separate cores
    const auto error = [&](std::optional<int> cpu, std::optional<unsigned> threads) {
        CliOptions options;
        options.cpu = cpu;
        options.threads = threads;
        const CommandLineCheck check = placementError(options, online);
        return check.isGood() ? std::string() : check.error();
    };
    EXPECT_EQ(error(3, std::nullopt), "");
    EXPECT_EQ(error(4, std::nullopt), "--cpu: нет логического ЦП 4 среди работающих (4)");
    EXPECT_EQ(error(std::nullopt, 4u), "");
    EXPECT_EQ(error(std::nullopt, kAllCpus), "");
    EXPECT_EQ(error(std::nullopt, 5u), "--threads: 5 потоков больше, чем работающих ЦП (4)");

    CliOptions two;
    two.threads = 2;
    EXPECT_EQ(threadCpus(two, online), (std::vector<int>{0, 2}));
    two.threads = kAllCpus;
    EXPECT_EQ(threadCpus(two, online), online);
}

}  // namespace
