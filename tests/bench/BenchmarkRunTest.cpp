/*
 * Drives BenchmarkRun with a recording window, a fake engine of preset durations and a recording
 * log, then checks the exact sequence of window operations, the logged scores and the workloads
 * used. The fixture wires the window's restart back to run with the same k, so an escalating run
 * plays out inside a single call. Further cases make a kernel overflow or end on a wrong counter,
 * and check that nothing is logged or charted while the buttons still come back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchmarkRun.h"
#include "bench/FloatingEnvironment.h"
#include "bench/FloatingPointError.h"
#include "bench/KernelCheck.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingLog.h"

namespace {

const char* captionName(Kernel c) {
    switch (c) {
        case Kernel::Integer:
            return "StaticText4";
        case Kernel::Double:
            return "StaticText5";
        case Kernel::Real48:
            return "StaticText6";
    }
    // Reached only when the value matches none of the enumerators above.
    return "?";
}

const char* nameOf(Button b) {
    switch (b) {
        case Button::Start:
            return "BitBtn1";
        case Button::Exit:
            return "BitBtn2";
        case Button::AboutProgram:
            return "BitBtn3";
        case Button::AboutTest:
            return "BitBtn4";
    }
    return "?";
}

const char* seriesName(Kernel s) {
    switch (s) {
        case Kernel::Integer:
            return "Series1";
        case Kernel::Double:
            return "Series2";
        case Kernel::Real48:
            return "Series3";
    }
    return "?";
}

// Writes down every window operation in the order the run asks for it.
class RecordingWindow : public RunWindow {
public:
    std::vector<std::string> operations;
    std::map<Kernel, std::string> captions;
    std::map<Kernel, std::int64_t> bars;
    // Has to be set before a run that may restart, since calling an empty std::function throws;
    // the fixture does so in SetUp.
    std::function<void()> onRestart;

    void setCaption(Kernel c, const std::string& text) override {
        captions[c] = text;
        operations.push_back(std::string(captionName(c)) + " = " + text);
    }
    // Throws std::out_of_range if the caption was not set before it is read.
    std::string caption(Kernel c) const override { return captions.at(c); }
    void setButtonEnabled(Button b, bool enabled) override {
        operations.push_back(std::string(enabled ? "enable " : "disable ") + nameOf(b));
    }
    void showProgress() override { operations.push_back("show Form2"); }
    void hideProgress() override { operations.push_back("hide Form2"); }
    void setProgress(int position) override {
        operations.push_back("ProgressBar1 = " + std::to_string(position));
    }
    void processMessages() override { operations.push_back("process messages"); }
    void setBarLength(Kernel s, std::int64_t length) override {
        bars[s] = length;
        operations.push_back(std::string(seriesName(s)) + " bar = " + std::to_string(length));
    }
    void restartAsClick() override {
        operations.push_back("click BitBtn1");
        // Runs the whole next attempt before returning, so its operations land right after the
        // click in the record.
        onRestart();
    }
};

class BenchmarkRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFloatingEnvironment();
        // Passes the member k itself, so the restarted run works with the raised value and the
        // test can read it afterwards.
        window.onRestart = [this] { run.run(k); };
    }
    RecordingWindow window;
    FakeEngine engine;
    RecordingLog log;
    // Built from the three members above, so it has to be declared after them.
    BenchmarkRun run{window, engine, log};
    std::uint8_t k = 2;
};

std::vector<std::string> oneRun(const std::string& integer, const std::string& dbl,
                                const std::string& real48) {
    // The operations of one complete run without the bars, which are left to the caller because a
    // run that restarts draws none. The buttons are locked before the first kernel and unlocked
    // after the progress window is hidden.
    return {
        "StaticText4 = --",         "StaticText5 = --", "StaticText6 = --",
        "disable BitBtn1",          "disable BitBtn2",  "disable BitBtn3",
        "disable BitBtn4",          "show Form2",       "process messages",
        "StaticText4 = " + integer, "ProgressBar1 = 1", "process messages",
        "StaticText5 = " + dbl,     "ProgressBar1 = 2", "process messages",
        "StaticText6 = " + real48,  "ProgressBar1 = 3", "hide Form2",
        "enable BitBtn1",           "enable BitBtn2",   "enable BitBtn3",
        "enable BitBtn4",           "process messages", "ProgressBar1 = 0",
    };
}

TEST_F(BenchmarkRunTest, ARunOfASecondIsAcceptedLoggedAndChartedInOrder) {
    // Kernels of 1.0 s, 0.6 s and 0.4 s.
    engine.milliseconds = FakeEngine::runsLasting({{2, 2.0L}});
    run.run(k);

    // 100,000,000 steps of six operations in 1.0 s; 50,000,000 in 0.6 s; 10,000,000 in 0.4 s.
    std::vector<std::string> expected = oneRun("6000", "5000", "1500");
    // A score is in units of 100,000 operations a second: 600,000,000 operations in 1.0 s give
    // 6000.
    for (const char* bar : {"Series1 bar = 6000", "Series2 bar = 5000", "Series3 bar = 1500"})
        expected.push_back(bar);
    // Comparing the whole list also catches an extra, missing or misplaced operation.
    EXPECT_EQ(window.operations, expected);
    EXPECT_EQ(log.records, (std::vector<RecordingLog::Record>{{"6000", "5000", "1500"}}));
    EXPECT_EQ(k, 2);
    EXPECT_NEAR(static_cast<double>(run.acceptedSeconds()), 2.0, 1e-9);
}

TEST_F(BenchmarkRunTest, AShortRunRestartsAsAClickWithFiveTimesTheWork) {
    engine.milliseconds = FakeEngine::runsLasting({{2, 0.3L}, {10, 1.2L}});
    run.run(k);

    // The 0.3 s split into 0.15, 0.09 and 0.06 s, so the integer score is 600,000,000 / 0.15 /
    // 100,000 = 40000. This run finishes and unlocks its buttons before the click.
    std::vector<std::string> expected = oneRun("40000", "33333", "10000");
    expected.push_back("click BitBtn1");
    // At k = 10 the work is five times as large and takes 0.6, 0.36 and 0.24 s. The double score
    // of 41666.67 is rounded up to 41667.
    for (const auto& op : oneRun("50000", "41667", "12500")) expected.push_back(op);
    for (const char* bar : {"Series1 bar = 50000", "Series2 bar = 41667", "Series3 bar = 12500"})
        expected.push_back(bar);
    EXPECT_EQ(window.operations, expected);
    EXPECT_EQ(log.records.size(), 1u);  // only the accepted run
    EXPECT_EQ(log.records[0], (RecordingLog::Record{"50000", "41667", "12500"}));
    EXPECT_EQ(k, 10);
    EXPECT_EQ(engine.workloads(), (std::vector<std::uint8_t>{2, 2, 2, 10, 10, 10}));
}

TEST_F(BenchmarkRunTest, EscalatesToTwoHundredFiftyAndAcceptsWhateverItLasted) {
    // Every workload stays short, so only the top of the scale can end the escalation: 250 * 5
    // would not fit the 8-bit k.
    engine.milliseconds = FakeEngine::runsLasting({{2, 0.1L}, {10, 0.1L}, {50, 0.1L}, {250, 0.1L}});
    run.run(k);
    EXPECT_EQ(k, 250);
    EXPECT_EQ(log.records.size(), 1u);
    // Four workloads of three kernels each.
    EXPECT_EQ(engine.calls.size(), 12u);

    // k keeps its value: the next click starts at 250 and is accepted at once.
    run.run(k);
    EXPECT_EQ(log.records.size(), 2u);
    EXPECT_EQ(engine.calls.size(), 15u);
    EXPECT_EQ(engine.calls.back().k, 250);
}

TEST_F(BenchmarkRunTest, TheNextRunStartsAtTheWorkloadLastUsed) {
    engine.milliseconds = FakeEngine::runsLasting({{2, 0.5L}, {10, 1.5L}});
    run.run(k);
    // Drops the calls of the first, escalating run, so that the workloads checked below belong to
    // the second one alone.
    engine.calls.clear();
    run.run(k);
    EXPECT_EQ(engine.workloads(), (std::vector<std::uint8_t>{10, 10, 10}));
    EXPECT_EQ(log.records.size(), 2u);
}

// A repeat keeps the workload it is given: a run of half a second at k = 10 is accepted,
// logged and charted as a run of a second would be, with no click to restart it.
TEST_F(BenchmarkRunTest, ARunAtAGivenWorkloadIsAcceptedHoweverShort) {
    engine.milliseconds = FakeEngine::runsLasting({{10, 0.5L}});
    run.runAt(10);

    // Five times the work of k = 2 in 0.25, 0.15 and 0.1 s: 3,000,000,000 operations in 0.25 s
    // give 120000.
    std::vector<std::string> expected = oneRun("120000", "100000", "30000");
    for (const char* bar : {"Series1 bar = 120000", "Series2 bar = 100000", "Series3 bar = 30000"})
        expected.push_back(bar);
    EXPECT_EQ(window.operations, expected);
    EXPECT_EQ(log.records, (std::vector<RecordingLog::Record>{{"120000", "100000", "30000"}}));
    EXPECT_EQ(engine.workloads(), (std::vector<std::uint8_t>{10, 10, 10}));
    EXPECT_NEAR(static_cast<double>(run.acceptedSeconds()), 0.5, 1e-9);
}

TEST_F(BenchmarkRunTest, AFloatingErrorEndsTheRunWithTheWindowUnlocked) {
    engine.milliseconds = FakeEngine::runsLasting({{2, 2.0L}});
    // Real48 runs last, so the integer and double kernels have already finished when the error
    // strikes, yet their scores must reach neither the log nor the bars.
    engine.overflowInReal48 = true;
    EXPECT_THROW(run.run(k), FloatingPointOverflow);
    EXPECT_TRUE(log.records.empty());
    EXPECT_TRUE(window.bars.empty());
    // Only the clean-up is compared. It differs from a normal end: the progress bar is reset
    // before the buttons are enabled, and no messages are processed afterwards.
    const std::vector<std::string> tail(window.operations.end() - 6, window.operations.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"hide Form2", "ProgressBar1 = 0", "enable BitBtn1",
                                        "enable BitBtn2", "enable BitBtn3", "enable BitBtn4"}));
}

// A kernel that did not end on its bound did not do the work its score would count: the run
// ends there with no record and no bars, whatever its escalation would have done.
struct Miscount {
    const char* name;
    Kernel kernel;
    // What the fake kernel's counter ends on in place of its bound.
    long double counted;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Miscount's namespace;
// failures then show the case's name instead of raw bytes.
void PrintTo(const Miscount& c, std::ostream* out) {
    *out << c.name;
}

// The fixture is already a Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class KernelMiscountTest : public BenchmarkRunTest,
                           public ::testing::WithParamInterface<Miscount> {};

TEST_P(KernelMiscountTest, EndsTheRunWithNoRecordNamingTheKernelAndBothCounters) {
    const Miscount& c = GetParam();
    // Two seconds would be accepted at k = 2, which leaves the wrong counter as the only reason
    // for the run to end.
    engine.milliseconds = FakeEngine::runsLasting({{2, 2.0L}});
    engine.endsOn[c.kernel] = c.counted;
    try {
        run.run(k);
        // FAIL records the failure and returns from the test, so the checks after the try block
        // are skipped.
        FAIL() << "no miscount reported";
    } catch (const KernelMiscount& error) {
        EXPECT_EQ(error.kernel(), c.kernel);
        // Exact comparison works because the counters used here, including the one ending in .5,
        // are exactly representable.
        EXPECT_EQ(error.counted(), c.counted);
        EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_TRUE(log.records.empty());
    EXPECT_TRUE(window.bars.empty());
    // The placeholder from the start of the run is still there, so the counter is checked before
    // the score is shown.
    EXPECT_EQ(window.captions.at(c.kernel), "--");  // no score for the miscounted kernel
    EXPECT_EQ(window.operations.back(), "enable BitBtn4");
}

// The bounds at k = 2 are -100000000, -50000000 and -10000000. The cases miss them by one step, by
// half a step, which must show as a fraction in the message, and by ending above zero. The last
// argument names each test after its case, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EachKernel, KernelMiscountTest,
    ::testing::Values(
        Miscount{"Integer", Kernel::Integer, -99999999.0L,
                 "тест «ALU (целочисленные вычисления) (32 бита)» не выполнил заданную работу: "
                 "счётчик закончился на -99999999 вместо -100000000 (k = 2), результата нет"},
        Miscount{"Double", Kernel::Double, -50000000.5L,
                 "тест «FPU (вычисления с плавающей точкой) (64 бита)» не выполнил заданную "
                 "работу: счётчик закончился на -50000000.5 вместо -50000000 (k = 2), "
                 "результата нет"},
        Miscount{"Real48", Kernel::Real48, 1.0L,
                 "тест «Вычисления с плавающей точкой в ALU (48 бит)» не выполнил заданную "
                 "работу: счётчик закончился на 1 вместо -10000000 (k = 2), результата нет"}),
    [](const ::testing::TestParamInfo<Miscount>& c) { return std::string(c.param.name); });

}  // namespace
