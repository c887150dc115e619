#include "cli/formats/TextFormat.h"

#include <sstream>

#include <gtest/gtest.h>

#include "result/Warnings.h"
#include "tests/support/ResultBuilder.h"

namespace {

// A single run, whose kernels' conditions the tests give.
const ResultBuilder kOneRun =
    ResultBuilder().reference("AMD K6-2 450", {654, 336, 67}).run({12000, 4000, 400}, 2, 1.5);

// The lines between the run's time and the results file's, in a terminal of the given width.
std::string cpuLines(const Result& r, std::size_t columns = 80) {
    const std::string text = resultText(r, {.columns = columns, .warnings = false});
    const auto from = text.find('\n', text.find("k = 2, ")) + 1;
    return text.substr(from, text.find("Запись в Quorvel.txt") - from);
}

// The worst of the kernels for each figure, on as many lines as it takes short of the
// terminal's last column; only what was read, and nothing at all where nothing was.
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
    EXPECT_EQ(cpuLines(kOneRun.kernels({quiet, shared, contended})),
              "Тесты: доля ЦП от 93.4 %, ожидание в очереди до 51.6 мс, кража до 10 мс, проба\n"
              "  ядра до 1.31 от лучшей\n");
    EXPECT_EQ(cpuLines(kOneRun.kernels({quiet, shared, contended}), 60),
              "Тесты: доля ЦП от 93.4 %, ожидание в очереди до 51.6 мс,\n"
              "  кража до 10 мс, проба ядра до 1.31 от лучшей\n");
    EXPECT_EQ(cpuLines(kOneRun.kernels({contended, {}, {}})),
              "Тесты: проба ядра до 1.31 от лучшей\n");
    EXPECT_EQ(cpuLines(kOneRun.kernels({})), "");
}

// A warning longer than the line breaks between words, its later lines indented, to the width
// of the terminal less its last column.
TEST(TextReport, AWarningWrapsBetweenWords) {
    Result r = kOneRun.kernels({});
    r.runs[0].conditions->virtualization = "KVM";
    r.runs[0].warnings = r.warnings = {warning::kVirtualMachine};
    const struct {
        std::size_t columns;
        const char* expected;
    } cases[] = {
        {80,
         "\nВнимание: виртуальная машина (KVM): гипервизор может отнимать время у тестов\n"
         "  (порог: без гипервизора).\n"},
        {60,
         "\nВнимание: виртуальная машина (KVM): гипервизор может\n"
         "  отнимать время у тестов (порог: без гипервизора).\n"},
    };
    for (const auto& c : cases) {
        const std::string text = resultText(r, {.columns = c.columns});
        EXPECT_TRUE(text.ends_with(c.expected)) << c.columns << '\n' << text;
    }
}

}  // namespace
