/*
 * Prints a result for a reader at the console: a table against the reference processor, a second
 * table with the spread when there are several runs, then k, the duration, the fate of the log
 * and, on request, the warnings. The figures come from summarizeRuns(), and printRow() sets the
 * lines of both tables with the same widths, so headings and cells line up. Widths count
 * characters rather than bytes, because Cyrillic letters take two bytes each in UTF-8.
 */
#include "TextReport.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "Captions.h"
#include "WarningLines.h"

namespace {

// Columns are counted in characters, and the captions are Cyrillic UTF-8.
std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Text longer than width comes back whole; the comparison keeps the unsigned difference from
// wrapping round.
std::string padRight(std::string_view text, std::size_t width) {
    const std::size_t length = characters(text);
    return std::string(text) + std::string(width > length ? width - length : 0, ' ');
}

std::string padLeft(std::string_view text, std::size_t width) {
    const std::size_t length = characters(text);
    return std::string(width > length ? width - length : 0, ' ') + std::string(text);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A median of an even count may fall halfway between two scores.
std::string medianText(double value) {
    // Two runs scoring 100 and 103 have the median 101.5, while 101 prints without a decimal.
    return fixed(value, isWhole(value) ? 0 : 1);
}

// A cell has to stay below 11 characters to keep a blank before it.
constexpr std::size_t kColumn = 11;

std::size_t labelWidth() {
    std::size_t width = 0;
    for (Caption caption : kCaptions) width = std::max(width, characters(captionLabel(caption)));
    return width + 1;
}

void printRow(std::ostream& out, std::string_view label, const std::vector<std::string>& cells) {
    out << padRight(label, labelWidth());
    for (const std::string& cell : cells) out << padLeft(cell, kColumn);
    out << '\n';
}

void printLogLine(std::ostream& out, const Result& result) {
    if (!result.logPath) {
        out << "Запись в Quorvel.txt отключена (--no-log).\n";
        return;
    }
    // A run without a log entry counts as not written, so one such run is enough for the second
    // message.
    const bool all = std::all_of(result.runs.begin(), result.runs.end(),
                                 [](const SingleRun& run) { return run.log && run.log->written; });
    if (all)
        out << (result.runs.size() > 1 ? "Записи добавлены в " : "Запись добавлена в ")
            << *result.logPath << '\n';
    else
        out << "Не всё записано в " << *result.logPath << " (причина выше).\n";
}

}  // namespace

void printReport(std::ostream& out, const Result& result, bool withWarnings) {
    const RunsSummary summary = summarizeRuns(result);
    const std::array<ScoreSummary, 3>& summaries = summary.scores;
    const bool several = result.runs.size() > 1;
    const Scores& reference = result.reference.scores;

    out << "Эталонный процессор: " << result.reference.name << '\n';
    if (several) out << "Медианы " << result.runs.size() << " прогонов:\n";
    out << '\n';
    printRow(out, "", {"Ваш ЦП", "Эталон", "Отношение"});
    for (std::size_t i = 0; i < 3; ++i) {
        const double yours = summaries[i].median;
        // A score of 150 against a reference of 100 shows as 1.50, so above 1 means faster than
        // the reference.
        printRow(out, captionLabel(kCaptions[i]),
                 {medianText(yours), std::to_string(reference[i]),
                  fixed(yours / static_cast<double>(reference[i]), 2)});
    }

    if (several) {
        out << '\n';
        printRow(out, "", {"Медиана", "Минимум", "Максимум", "Вариация"});
        for (std::size_t i = 0; i < 3; ++i) {
            const ScoreSummary& s = summaries[i];
            // variation is a fraction: 0.0123 prints as 1.2 %. Without one a dash stands in the
            // cell.
            printRow(out, captionLabel(kCaptions[i]),
                     {medianText(s.median), std::to_string(s.minimum), std::to_string(s.maximum),
                      s.variation ? fixed(*s.variation * 100, 1) + " %" : "—"});
        }
    }

    // k is that of the last run, while the time is the median over the runs.
    out << '\n'
        << "k = " << int{result.runs.back().k} << ", "
        << (several ? "медиана времени прогона " : "время прогона ")
        << fixed(summary.medianSeconds, 3) << " с\n";
    printLogLine(out, result);

    if (!withWarnings) return;
    const std::vector<std::string> warnings = warningLines(result);
    if (!warnings.empty()) out << '\n';
    for (const std::string& line : warnings) out << line << '\n';
}
