#include "cli/formats/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/Captions.h"
#include "cli/formats/NumberText.h"
#include "cli/formats/PlacementText.h"
#include "cli/formats/WarningLines.h"
#include "common/TextColumns.h"

namespace {

// Every line fits an 80-column terminal without reaching its last column, where some wrap.
constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kGap = 2;  // before each number
constexpr std::size_t kNarrowestLabel = 16;

struct Row {
    std::string_view label;
    std::vector<std::string> cells;
};

// Splits text into lines of at most width characters at the given separator, which stays at
// the start of the next line; empty when a piece alone is too long.
std::vector<std::string> wrapAt(std::string_view text, std::string_view separator,
                                std::size_t width) {
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t next = std::min(text.find(separator, start + 1), text.size());
        std::string_view piece = text.substr(start, next - start);
        std::string& line = lines.back();
        if (line.empty()) {
            line = piece;
        } else if (characters(line) + characters(piece) <= width) {
            line += piece;
        } else {
            if (piece.starts_with(' ')) piece.remove_prefix(1);
            lines.emplace_back(piece);
        }
        if (characters(lines.back()) > width) return {};
        start = next;
    }
    return lines;
}

// A caption keeps its parenthesised parts whole where it can: "FPU (вычисления с плавающей
// точкой)" over "(64 бита):", rather than a line that ends in "(64".
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
    for (std::string_view separator : {" (", " "})
        if (auto lines = wrapAt(text, separator, width); !lines.empty()) return lines;
    return {std::string(text)};
}

// Right-aligned columns of numbers after a column of labels. Where the table would be wider
// than a line, the labels wrap, and the numbers stand beside a label's last line.
void printTable(std::ostream& out, const std::vector<std::string>& headers,
                const std::vector<Row>& rows) {
    std::vector<std::size_t> widths;
    for (const std::string& header : headers) widths.push_back(characters(header));
    std::size_t longestLabel = 0;
    for (const Row& row : rows) {
        longestLabel = std::max(longestLabel, characters(row.label));
        for (std::size_t i = 0; i < row.cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], characters(row.cells[i]));
    }
    std::size_t numbers = 0;
    for (std::size_t& width : widths) numbers += width += kGap;
    const std::size_t room =
        numbers + kNarrowestLabel < kLineWidth ? kLineWidth - numbers : kNarrowestLabel;
    const std::size_t labelWidth = std::min(longestLabel, room);

    auto printCells = [&](std::string_view label, const std::vector<std::string>& cells) {
        out << padRight(label, labelWidth);
        for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i)
            out << padLeft(cells[i], widths[i]);
        out << '\n';
    };
    printCells("", headers);
    for (const Row& row : rows) {
        const std::vector<std::string> lines = wrap(row.label, labelWidth);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) out << lines[i] << '\n';
        printCells(lines.back(), row.cells);
    }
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
            << *result.logPath << '\n';
    else
        out << "Не всё записано в " << *result.logPath << " (причина выше).\n";
}

void printWarnings(std::ostream& out, const Result& result) {
    const std::vector<std::string> warnings = warningLines(result);
    if (!warnings.empty()) out << '\n';
    for (const std::string& line : warnings) out << line << '\n';
}

}  // namespace

void printReport(std::ostream& out, const Result& result, bool withWarnings) {
    if (result.perCpu || result.threads) {
        if (result.perCpu) printPerCpuReport(out, result);
        if (result.threads) printThreadsReport(out, result);
        if (withWarnings) printWarnings(out, result);
        return;
    }
    const RunsSummary summary = summarizeRuns(result);
    const std::array<ScoreSummary, 3>& summaries = summary.scores;
    const bool several = result.runs.size() > 1;
    const Scores& reference = result.reference.scores;

    out << "Эталонный процессор: " << result.reference.name << '\n';
    if (several) out << "Медианы " << result.runs.size() << " прогонов:\n";
    out << '\n';
    std::vector<Row> comparison;
    for (std::size_t i = 0; i < 3; ++i) {
        const double yours = summaries[i].median;
        comparison.push_back({captionLabel(kCaptions[i]),
                              {medianText(yours), std::to_string(reference[i]),
                               fixed(yours / static_cast<double>(reference[i]), 2)}});
    }
    printTable(out, {"Ваш ЦП", "Эталон", "Отношение"}, comparison);

    if (several) {
        out << '\n';
        std::vector<Row> spread;
        for (std::size_t i = 0; i < 3; ++i) {
            const ScoreSummary& s = summaries[i];
            spread.push_back(
                {captionLabel(kCaptions[i]),
                 {medianText(s.median), std::to_string(s.minimum), std::to_string(s.maximum),
                  s.variation ? fixed(*s.variation * 100, 1) + " %" : "—"}});
        }
        printTable(out, {"Медиана", "Минимум", "Максимум", "Вариация"}, spread);
    }

    out << '\n'
        << "k = " << int{result.runs.back().k} << ", "
        << (several ? "медиана времени прогона " : "время прогона ")
        << fixed(summary.medianSeconds, 3) << " с\n";
    printLogLine(out, result);

    if (withWarnings) printWarnings(out, result);
}
