#include "cli/formats/TextFormat.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Kernel.h"
#include "cli/formats/NumberText.h"
#include "cli/formats/PlacementText.h"
#include "cli/formats/WarningLines.h"
#include "common/PrintableText.h"
#include "common/TextTable.h"
#include "result/Warnings.h"

namespace {

constexpr std::size_t kNarrowestLabel = 16;

// Right-aligned columns of numbers after a column of captions, under a row of headers. Where the
// table would be wider than a line, the captions wrap, keeping what stands in parentheses
// together where they can, and the numbers stand beside a caption's last line.
TextTable numbersTable(const std::vector<std::string_view>& headers) {
    TextTable table{.columns = {{Align::Left}},
                    .wrapping = Wrapping{0, {" (", " "}, kNarrowestLabel}};
    table.columns.resize(headers.size() + 1, {Align::Right});
    table.rows.emplace_back(1);
    table.rows[0].insert(table.rows[0].end(), headers.begin(), headers.end());
    return table;
}

std::string logLine(const Result& result) {
    if (!result.logPath) return "Запись в Quorvel.txt отключена (--no-log).";
    const bool all = std::all_of(result.runs.begin(), result.runs.end(),
                                 [](const SingleRun& run) { return run.log && run.log->written; });
    if (all)
        return (result.runs.size() > 1 ? "Записи добавлены в " : "Запись добавлена в ") +
               printableText(*result.logPath);
    return "Не всё записано в " + printableText(*result.logPath) + " (причина выше).";
}

// The worst that any kernel of any run got of its CPU: what stands behind a warning about a
// shared or stolen CPU or a contended core, and what a reader checks when a score looks low
// without one. Empty where no kernel's conditions were read.
std::string cpuLine(const Result& result) {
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
    if (figures.empty()) return {};
    std::string line = "Тесты:";
    for (std::size_t i = 0; i < figures.size(); ++i)
        line += ' ' + figures[i] + (i + 1 < figures.size() ? "," : "");
    return line;
}

// --clean: how many runs the summary leaves out and the warnings that set them aside, and how
// far the clean ones fall short of those asked for. Empty for a result without --clean.
std::string setAsideLine(const Result& result) {
    const auto aside = setAsideRuns(result);
    if (!aside) return {};
    std::string line = "Отложено прогонов: " + std::to_string(aside->count) + " из " +
                       std::to_string(result.runs.size());
    for (std::size_t i = 0; i < aside->reasons.size(); ++i)
        line += (i == 0 ? " (" : ", ") + aside->reasons[i].first + ": " +
                std::to_string(aside->reasons[i].second) +
                (i + 1 == aside->reasons.size() ? ")" : "");
    const std::size_t clean = result.runs.size() - aside->count;
    if (clean < static_cast<std::size_t>(*result.cleanWanted))
        line += ", чистых только " + std::to_string(clean) + " из " +
                std::to_string(*result.cleanWanted) + " (--clean)";
    return line + ".";
}

void printWarnings(std::ostream& out, const Result& result, std::size_t columns) {
    const std::vector<std::string> warnings = warningLines(result);
    if (!warnings.empty()) out << '\n';
    for (const std::string& line : warnings) out << wrappedText(line, columns);
}

}  // namespace

std::string resultText(const Result& result, const TextLayout& layout) {
    std::ostringstream out;
    // Every line stops short of the terminal's last column, where some terminals wrap.
    const std::size_t columns = layout.columns > 1 ? layout.columns - 1 : 1;
    if (result.perCpu || result.threads) {
        if (result.perCpu) printPerCpuText(out, result, columns);
        if (result.threads) printThreadsText(out, result, columns);
        if (layout.warnings) printWarnings(out, result, columns);
        return out.str();
    }
    const std::size_t counted = countedRuns(result).size();
    out << wrappedText("Эталонный процессор: " + printableText(result.reference.name), columns);
    if (counted == 0) {
        // --clean found no run undisturbed: no score stands for the machine.
        out << '\n'
            << wrappedText("Оценок нет: ни один прогон не прошёл без искажающих условий.", columns);
        out << wrappedText(setAsideLine(result), columns);
        if (const std::string cpu = cpuLine(result); !cpu.empty()) out << wrappedText(cpu, columns);
        out << wrappedText(logLine(result), columns);
        if (layout.warnings) printWarnings(out, result, columns);
        return out.str();
    }
    const RunsSummary summary = summarizeRuns(result);
    const std::array<ScoreSummary, 3>& summaries = summary.scores;
    const bool several = counted > 1;
    const Scores& reference = result.reference.scores;

    if (several) out << "Медианы " << counted << " прогонов:\n";
    out << '\n';
    TextTable table = numbersTable({"Ваш ЦП", "Эталон", "Отношение"});
    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        const double yours = summaries[i].median;
        table.rows.push_back({std::string(captionLabel(kKernels[i])), medianText(yours),
                              std::to_string(reference[i]),
                              fixed(yours / static_cast<double>(reference[i]), 2)});
    }
    if (several) {
        // The spread goes below the comparison in the same table: one set of columns, and the
        // captions wrap alike in both, the medians under the medians.
        const TextTable spread = numbersTable({"Медиана", "Минимум", "Максимум", "Вариация"});
        table.columns = spread.columns;
        table.rows.emplace_back();
        table.rows.push_back(spread.rows[0]);
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            const ScoreSummary& s = summaries[i];
            table.rows.push_back({std::string(captionLabel(kKernels[i])), medianText(s.median),
                                  std::to_string(s.minimum), std::to_string(s.maximum),
                                  s.variation ? fixed(*s.variation * 100, 1) + " %" : "—"});
        }
    }
    out << table.text(columns);

    out << '\n'
        << "k = " << int{result.runs.back().k} << ", "
        << (several ? "медиана времени прогона " : "время прогона ")
        << fixed(summary.medianSeconds, 3) << " с\n";
    if (const std::string aside = setAsideLine(result); !aside.empty())
        out << wrappedText(aside, columns);
    if (const std::string cpu = cpuLine(result); !cpu.empty()) out << wrappedText(cpu, columns);
    out << wrappedText(logLine(result), columns);

    if (layout.warnings) printWarnings(out, result, columns);
    return out.str();
}
