#include "cli/formats/TextFormat.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

// A single run whose kernels' conditions are the given ones.
Result withKernels(const std::array<KernelConditions, 3>& kernels) {
    Result r;
    r.reference = {"AMD K6-2 450", {654, 336, 67}};
    SingleRun run;
    run.k = 2;
    run.elapsedSeconds = 1.5;
    run.scores = {12000, 4000, 400};
    Conditions c;
    c.kernels = kernels;
    run.conditions = c;
    r.runs = {run};
    r.conditions = c;
    return r;
}

// The lines between the run's time and the results file's.
std::string cpuLines(const Result& r) {
    std::ostringstream out;
    printText(out, r, false);
    const std::string text = out.str();
    const auto from = text.find('\n', text.find("k = 2, ")) + 1;
    return text.substr(from, text.find("Запись в Quorvel.txt") - from);
}

// The worst of the kernels for each figure, on as many lines of 79 columns as it takes; only
// what was read, and nothing at all where nothing was.
TEST(TextReport, TheWorstThatAKernelGotOfItsCpu) {
    KernelConditions quiet, shared, contended;
    quiet.cpuTimeShare = 0.999;
    quiet.runDelayMs = 0.04;
    quiet.stealMs = 0;
    quiet.contentionBefore = 1.0;
    quiet.contentionAfter = 1.02;
    shared.cpuTimeShare = 0.934;
    shared.runDelayMs = 51.62;
    shared.stealMs = 10;
    contended.contentionBefore = 1.31;
    contended.contentionAfter = 1.156;
    EXPECT_EQ(cpuLines(withKernels({quiet, shared, contended})),
              "Тесты: доля ЦП от 93.4 %, ожидание в очереди до 51.6 мс, кража до 10 мс,\n"
              "  проба ядра до 1.31 от лучшей\n");
    EXPECT_EQ(cpuLines(withKernels({contended, {}, {}})), "Тесты: проба ядра до 1.31 от лучшей\n");
    EXPECT_EQ(cpuLines(withKernels({})), "");
}

}  // namespace
