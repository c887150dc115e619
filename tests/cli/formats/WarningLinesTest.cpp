/*
 * Checks the Russian warning lines that warningLines builds from a result. Parameterized cases
 * start from quiet(), whose figures lie within the limits, disturb a few of them and expect one
 * whole line back. Two further tests cover several runs merged into one line per warning, and text
 * carried by a result that must not reach the terminal as it is. Expected strings are literal, so
 * a new wording or threshold has to be changed here as well.
 */
#include "cli/formats/WarningLines.h"

#include <functional>

#include <gtest/gtest.h>

#include "result/Warnings.h"
#include "tests/support/ResultBuilder.h"
#include "tests/support/TerminalSafe.h"

namespace {

// Kernels of a second each that had their CPU to themselves.
Conditions quiet() {
    // Each figure is inside the limit that the expected lines quote: 99.9 % of the CPU against 98
    // %, 0.5 ms of 1000 in the queue (0.05 %) against 1 %, and 1 % of contention against 10 %. A
    // line in a test therefore comes from what that test changed.
    Conditions c;
    for (KernelConditions& k : c.kernels) {
        k.wallMs = 1000;
        k.cpuTimeShare = 0.999;
        k.runDelayMs = 0.5;
        k.stealMs = 0;
        k.contentionBefore = k.contentionAfter = 1.01;
    }
    return c;
}

struct LineCase {
    const char* name;
    std::function<void(Conditions&)> change;
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class WarningLinesTest : public testing::TestWithParam<LineCase> {};

TEST_P(WarningLinesTest, TheWorstKernelsFigureAndTheThreshold) {
    Conditions c = quiet();
    GetParam().change(c);
    // Comparing the whole vector also fails on a second warning that the case did not mean to
    // cause.
    EXPECT_EQ(warningLines(ResultBuilder().runUnder(c)), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, WarningLinesTest,
    testing::Values(
        LineCase{"shared",
                 [](Conditions& c) {
                     c.kernels[1].cpuTimeShare = 0.512;
                     c.kernels[1].runDelayMs = 480;
                     // 20 of 1000 ms is 2 %, over the limit too, yet the line quotes the worse
                     // 48.0 % of kernel 1.
                     c.kernels[2].runDelayMs = 20;
                 },
                 "Внимание: тест получил только 51.2 % времени своего ЦП, в очереди ждал 48.0 % "
                 "(порог: не меньше 98 % и не больше 1 %; другая задача работала на том же ЦП — "
                 "закрепите прогон за свободным ЦП: --cpu N)."},
        LineCase{"shared, the run queue unknown",
                 [](Conditions& c) {
                     // With no run-queue figure in any kernel the clause about waiting drops out,
                     // while the threshold still names both limits.
                     for (KernelConditions& k : c.kernels) k.runDelayMs.reset();
                     c.kernels[0].cpuTimeShare = 0.9;
                 },
                 "Внимание: тест получил только 90.0 % времени своего ЦП (порог: не меньше 98 % "
                 "и не больше 1 %; другая задача работала на том же ЦП — закрепите прогон за "
                 "свободным ЦП: --cpu N)."},
        LineCase{"stolen",
                 [](Conditions& c) {
                     c.kernels[0].stealMs = 30;
                     c.kernels[2].stealMs = 20;
                     // 20 of 500 ms is 4.0 %, worse than the 3.0 % of kernel 0 with its 30 of 1000
                     // ms: kernels are ranked by share, not by milliseconds.
                     c.kernels[2].wallMs = 500;
                     // Below 98 %, but the missing 4 % is the stolen time, and no line about
                     // another task is expected.
                     c.kernels[2].cpuTimeShare = 0.96;
                 },
                 "Внимание: гипервизор отнял у теста 20 мс, 4.0 % его времени (порог: не больше "
                 "1 % времени теста или меньше 20 мс — двух тиков часов; хост отдавал ЦП этой "
                 "машины другим гостям — повторите прогон позже или попросите выделенные ЦП)."},
        LineCase{"contended",
                 [](Conditions& c) {
                     c.kernels[1].contentionAfter = 1.234;
                     // Figures from before and after a kernel both count; this 20 % loses to the
                     // 23.4 % after kernel 1.
                     c.kernels[2].contentionBefore = 1.2;
                 },
                 "Внимание: замер ядра рядом с тестом шёл на 23.4 % дольше лучшего (порог: "
                 "10.0 %; физическое ядро делил кто-то ещё — соседний поток того же ядра или "
                 "другой гость хоста)."}));

// With --repeat the worst of the runs that had the warning speaks, and the line says in how
// many of them it was.
TEST(WarningLines, RepeatedRunsGiveTheWorstAndHowManyHadIt) {
    Conditions first = quiet(), second = quiet(), third = quiet();
    first.kernels[0].contentionBefore = 1.15;
    first.kernels[1].cpuTimeShare = 0.7;
    third.kernels[2].contentionAfter = 1.5;
    const std::vector<std::string> lines =
        warningLines(ResultBuilder().runUnder(first).runUnder(second).runUnder(third));
    // The second run stays quiet: sharing is in the first run alone, contention in the first at 15
    // % and in the third at 50 %.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].find("Внимание: тест получил только 70.0 %"), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" — в 1 из 3 прогонов."), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].find("Внимание: замер ядра рядом с тестом шёл на 50.0 % дольше"), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find(" — в 2 из 3 прогонов."), std::string::npos) << lines[1];
}

// The governor, the hypervisor, the policy and an identifier unknown to this version are the
// result's text, perhaps from another machine: shown, never obeyed, and cut when long.
TEST(WarningLines, ReadTextIsShownWithoutControlCharacters) {
    // Carriage return and line feed become one question mark each; 1000 letters are cut to 63 and
    // an ellipsis.
    const std::vector<SteeringText> cases = steeringTexts({
        {"forging a line", "kvm\r\nВнимание: forged", "kvm??Внимание: forged"},
        {"a long one", std::string(1000, 'g'), std::string(63, 'g') + "…"},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r;
        r.cpu.governor = c.value;
        SingleRun run;
        run.conditions = quiet();
        run.conditions->virtualization = c.value;
        run.conditions->scheduling.policy = c.value;
        run.conditions->scheduling.nice = 0;
        // The text also stands as an identifier that has no wording, so its line is just the
        // prefix, the shown text and a full stop.
        run.warnings = {warning::kGovernor, warning::kVirtualMachine, warning::kPriorityNotRaised,
                        c.value};
        r.warnings = run.warnings;
        r.runs.push_back(run);
        const std::vector<std::string> lines = warningLines(r);
        ASSERT_EQ(lines.size(), 4u);
        for (const std::string& line : lines)
            EXPECT_EQ(steeringByte(line), std::string::npos) << line;
        EXPECT_TRUE(lines[0].starts_with("Внимание: регулятор частоты «" + c.shown + "» ("))
            << lines[0];
        EXPECT_TRUE(lines[1].starts_with("Внимание: виртуальная машина (" + c.shown + "): "))
            << lines[1];
        EXPECT_TRUE(lines[2].starts_with("Внимание: приоритет не повышен: " + c.shown + ", nice 0"))
            << lines[2];
        EXPECT_EQ(lines[3], "Внимание: " + c.shown + ".");
    }
}

}  // namespace
