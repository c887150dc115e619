/*
 * Prints the per-CPU and per-thread tables at a width of 80 and checks the CPU share column, the
 * mark on shares below 98 % and the warning that names those CPUs. Both tests of the per-CPU table
 * go through perCpuText, and rowOf cuts single lines out of a table. Warnings are compared after
 * unwrapped() has undone the line breaks, so their wording is tested apart from where they wrap.
 */
#include "cli/formats/PlacementText.h"

#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/ResultBuilder.h"
#include "tests/support/Unwrapped.h"

namespace {

// A run of --each-cpu on cpu, alike on every CPU but for the share of its CPU that it got.
CpuRun onCpu(int cpu, std::optional<double> share) {
    return {cpu, {1000, 500, 100}, {1, 1, 1}, share};
}

std::string perCpuText(const Result& r) {
    std::ostringstream out;
    printPerCpuText(out, r, 80);
    return out.str();
}

// The table's line of a CPU.
std::string rowOf(const std::string& text, int cpu) {
    // The line break before and the space after keep CPU 1 from matching CPU 10 or a figure inside
    // a row. This needs the CPU number to start its line, without padding. The row comes back
    // without its line breaks, and a missing CPU gives an empty string.
    const std::string head = '\n' + std::to_string(cpu) + ' ';
    const auto at = text.find(head);
    if (at == std::string::npos) return {};
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(PlacementText, EachCpuShowsItsShareAndMarksTheSharedOnes) {
    const std::string text = perCpuText(ResultBuilder()
                                            .cpuRun(onCpu(1, 0.999))
                                            .cpuRun(onCpu(3, 0.512))
                                            .cpuRun(onCpu(5, std::nullopt))
                                            .cpuRun(onCpu(7, 0.97)));
    EXPECT_NE(text.find("Доля ЦП\n"), std::string::npos) << text;
    // Right-aligned with the marks beyond the per cent signs.
    const std::string row1 = rowOf(text, 1), row3 = rowOf(text, 3);
    EXPECT_EQ(row1.substr(row1.size() - 6), "99.9 %") << text;
    EXPECT_EQ(row3.substr(row3.size() - 7), "51.2 %*") << text;
    // One byte more is the mark itself: the per cent signs of both rows stand in the same column,
    // and the star hangs to the right of them.
    EXPECT_EQ(row3.size(), row1.size() + 1) << text;
    // The dash for an unknown share takes three bytes in UTF-8, hence the last three bytes of the
    // row.
    EXPECT_EQ(rowOf(text, 5).substr(rowOf(text, 5).size() - 3), "—") << text;
    EXPECT_NE(text.find("\n* — меньше 98 %: на этом ЦП работали и другие задачи.\n"),
              std::string::npos)
        << text;
    // CPUs 3 and 7 got 51.2 % and 97 %, both under 98 %, and the lowest share is the one quoted.
    // CPU 5, whose share is unknown, is not listed.
    EXPECT_NE(unwrapped(text).find(
                  "\nВнимание: ЦП 3, 7 делили с другими задачами: тест получил от 51.2 % "
                  "времени ЦП (порог: не меньше 98 %); их оценки и доли от лучшего "
                  "занижены.\n"),
              std::string::npos)
        << text;
}

TEST(PlacementText, NoMarkNoLegendOfItAndNoWarningWhenEveryCpuWasFree) {
    // 0.98 sits exactly on the threshold and still counts as free, since only a smaller share is
    // marked. The second result has no known share at all, which must not be taken for a shared
    // CPU.
    for (const ResultBuilder& each : {ResultBuilder().cpuRun(onCpu(1, 0.98)).cpuRun(onCpu(3, 1.0)),
                                      ResultBuilder().cpuRun(onCpu(1, std::nullopt))}) {
        const std::string text = perCpuText(each);
        EXPECT_EQ(text.find('*'), std::string::npos) << text;
        EXPECT_EQ(text.find("Внимание"), std::string::npos) << text;
        EXPECT_NE(text.find("Доля ЦП — наименьшая доля"), std::string::npos) << text;
    }
}

TEST(PlacementText, ThreadsNameTheCpusWhoseThreadsSharedThem) {
    Result r;
    ThreadsRun threads;
    threads.count = 3;
    threads.k = 10;
    // The thread on CPU 4 finished only the first kernel, yet its share of 0.4 still counts and is
    // the lowest, so the warning quotes 40.0 %.
    threads.perThread = {{0, {1000, 500, 100}, 0.995},
                         {2, {900, 450, 90}, 0.6},
                         {4, {500, std::nullopt, std::nullopt}, 0.4}};
    threads.single = {1000, 500, 100};
    // Has to run before the assignment below, so that r.threads receives the summary along with
    // the raw figures.
    summarizeThreads(threads);
    r.threads = threads;
    std::ostringstream out;
    printThreadsText(out, r, 80);
    const std::string text = out.str();
    EXPECT_NE(rowOf(text, 0).find("99.5 %"), std::string::npos) << text;
    EXPECT_EQ(rowOf(text, 0).find('*'), std::string::npos) << text;
    EXPECT_NE(rowOf(text, 2).find("60.0 %*"), std::string::npos) << text;
    EXPECT_NE(unwrapped(text).find(
                  "\nВнимание: ЦП 2, 4 делили с другими задачами: тест получил от 40.0 % "
                  "времени ЦП (порог: не меньше 98 %); их оценки, сумма и эффективность "
                  "занижены.\n"),
              std::string::npos)
        << text;
}

}  // namespace
