#include "cli/formats/TextFormat.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Kernel.h"
#include "cli/formats/NumberText.h"
#include "cli/formats/PlacementText.h"
#include "cli/formats/WarningLines.h"
#include "common/PrintableText.h"
#include "common/TextColumns.h"
#include "common/TextTable.h"

namespace {

// Every line fits an 80-column terminal without reaching its last column, where some wrap.
constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kNarrowestLabel = 16;

// Right-aligned columns of numbers after a column of captions. Where the table would be wider
// than a line, the captions wrap, keeping what stands in parentheses together where they can, and
// the numbers stand beside a caption's last line.
TextTable numbersTable(const std::vector<std::string_view>& headers) {
    TextTable table{.columns = {{Align::Left}},
                    .rows = {{""}},
                    .wrapping = Wrapping{0, {" (", " "}, kNarrowestLabel}};
    for (const std::string_view header : headers) {
        table.columns.push_back({Align::Right});
        table.rows[0].emplace_back(header);
    }
    return table;
}

void printLogLine(std::ostream& out, const Result& result) {
    if (!result.logPath) {
        out << "Запись в Quorvel.txt отключена (--no-log).\n";
        return;
    }
    const bool all = std::all_of(result.runs.begin(), result.runs.end(),
                                 [](const SingleRun& run) { return run.log && run.log->written; });
    if (all)
        out << (result.runs.size() > 1 ? "Записи добавлены в " : "Запись добавлена в ")
            << printableText(*result.logPath) << '\n';
    else
        out << "Не всё записано в " << printableText(*result.logPath) << " (причина выше).\n";
}

// The worst that any kernel of any run got of its CPU, on a line or two: what stands behind a
// warning about a shared or stolen CPU or a contended core, and what a reader checks when a
// score looks low without one.
void printCpuLine(std::ostream& out, const Result& result) {
    std::optional<double> share, delay, steal, contention;
    const auto lowest = [](std::optional<double>& worst, const std::optional<double>& value) {
        if (value && (!worst || *value < *worst)) worst = value;
    };
    const auto highest = [](std::optional<double>& worst, const std::optional<double>& value) {
        if (value && (!worst || *value > *worst)) worst = value;
    };
    for (const SingleRun& run : result.runs) {
        if (!run.conditions) continue;
        for (const KernelConditions& k : run.conditions->kernels) {
            lowest(share, k.cpuTimeShare);
            highest(delay, k.runDelayMs);
            highest(steal, k.stealMs);
            highest(contention, k.contentionBefore);
            highest(contention, k.contentionAfter);
        }
    }
    std::vector<std::string> figures;
    if (share) figures.push_back("доля ЦП от " + fixed(*share * 100, 1) + " %");
    if (delay) figures.push_back("ожидание в очереди до " + fixed(*delay, 1) + " мс");
    if (steal) figures.push_back("кража до " + fixed(*steal, 0) + " мс");
    if (contention) figures.push_back("проба ядра до " + fixed(*contention, 2) + " от лучшей");
    if (figures.empty()) return;
    std::string line = "Тесты:";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const std::string figure = figures[i] + (i + 1 < figures.size() ? "," : "");
        if (characters(line) + 1 + characters(figure) > kLineWidth) {
            out << line << '\n';
            line = " ";
        }
        line += ' ' + figure;
    }
    out << line << '\n';
}

void printWarnings(std::ostream& out, const Result& result) {
    const std::vector<std::string> warnings = warningLines(result);
    if (!warnings.empty()) out << '\n';
    for (const std::string& line : warnings) out << line << '\n';
}

}  // namespace

void printText(std::ostream& out, const Result& result, bool withWarnings) {
    if (result.perCpu || result.threads) {
        if (result.perCpu) printPerCpuText(out, result);
        if (result.threads) printThreadsText(out, result);
        if (withWarnings) printWarnings(out, result);
        return;
    }
    const RunsSummary summary = summarizeRuns(result);
    const std::array<ScoreSummary, 3>& summaries = summary.scores;
    const bool several = result.runs.size() > 1;
    const Scores& reference = result.reference.scores;

    out << "Эталонный процессор: " << printableText(result.reference.name) << '\n';
    if (several) out << "Медианы " << result.runs.size() << " прогонов:\n";
    out << '\n';
    TextTable comparison = numbersTable({"Ваш ЦП", "Эталон", "Отношение"});
    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        const double yours = summaries[i].median;
        comparison.rows.push_back({std::string(captionLabel(kKernels[i])), medianText(yours),
                                   std::to_string(reference[i]),
                                   fixed(yours / static_cast<double>(reference[i]), 2)});
    }
    out << comparison.text(kLineWidth);

    if (several) {
        out << '\n';
        TextTable spread = numbersTable({"Медиана", "Минимум", "Максимум", "Вариация"});
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            const ScoreSummary& s = summaries[i];
            spread.rows.push_back({std::string(captionLabel(kKernels[i])), medianText(s.median),
                                   std::to_string(s.minimum), std::to_string(s.maximum),
                                   s.variation ? fixed(*s.variation * 100, 1) + " %" : "—"});
        }
        out << spread.text(kLineWidth);
    }

    out << '\n'
        << "k = " << int{result.runs.back().k} << ", "
        << (several ? "медиана времени прогона " : "время прогона ")
        << fixed(summary.medianSeconds, 3) << " с\n";
    printCpuLine(out, result);
    printLogLine(out, result);

    if (withWarnings) printWarnings(out, result);
}
