#include "cli/formats/HistoryFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/Kernel.h"
#include "cli/formats/NumberText.h"
#include "cli/formats/ShownText.h"
#include "common/PrintableText.h"
#include "common/TextColumns.h"
#include "common/TextTable.h"

namespace {

using json = nlohmann::ordered_json;

// Eighths of a character cell, from one eighth to seven.
constexpr std::string_view kEighths[] = {"▏", "▎", "▍", "▌", "▋", "▊", "▉"};
constexpr std::string_view kFullBlock = "█";
constexpr std::size_t kNarrowestBar = 10;

// A run's place, date and time before its scores and before each of its bars. Where a run's
// date and time are texts of another length, the columns widen to the longest, up to these
// widths: a longer text (the file is anyone's to edit) is cut, so that it cannot widen every
// row. As every table holds the same runs, the stamps line up in all of them.
constexpr std::size_t kWidestDate = 24, kWidestTime = 16;

std::vector<TextColumn> withStamp(std::vector<TextColumn> after) {
    after.insert(after.begin(), {{Align::Right, 1}, {Align::Left, 10}, {Align::Left, 8}});
    return after;
}

// A place that a read from the end could not count is "—". The date and time are the file's
// text, shown with their control characters as "?".
std::vector<std::string> stamped(const RecordedRun& run, std::vector<std::string> after) {
    after.insert(after.begin(), {run.place > 0 ? std::to_string(run.place) : "—",
                                 shownText(run.shownDate(), kWidestDate),
                                 shownText(run.shownTime(), kWidestTime)});
    return after;
}

std::string bar(std::int64_t value, std::int64_t highest, std::size_t width, bool blocks) {
    if (highest <= 0 || value <= 0) return {};
    const double share = static_cast<double>(value) / static_cast<double>(highest);
    if (!blocks)
        return std::string(static_cast<std::size_t>(std::lround(share * double(width))), '#');
    const auto eighths = static_cast<std::size_t>(std::lround(share * double(width) * 8));
    std::string text;
    for (std::size_t i = 0; i < eighths / 8; ++i) text += kFullBlock;
    if (eighths % 8 != 0) text += kEighths[eighths % 8 - 1];
    return text;
}

std::string change(std::int64_t first, std::int64_t last) {
    if (first <= 0) return "—";
    const double percent =
        (static_cast<double>(last) - static_cast<double>(first)) / static_cast<double>(first) * 100;
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f %%", percent);
    return text;
}

void printBars(std::ostream& out, const RecordHistory& history, std::size_t score,
               const TextLayout& layout) {
    constexpr std::size_t kBar = 3;  // after the stamp
    TextTable table{.columns = withStamp({{Align::Left}, {Align::Right, 1, " "}})};
    std::int64_t highest = 0;
    for (const RecordedRun& run : history.runs) {
        highest = std::max(highest, run.scores[score]);
        table.rows.push_back(stamped(run, {"", std::to_string(run.scores[score])}));
    }
    // The bars take what the stamp and the score leave of the line, but no less than
    // kNarrowestBar, and the highest score's fills it.
    const std::size_t width = table.room(kBar, layout.columns, kNarrowestBar);
    table.columns[kBar].minimum = width;
    for (std::size_t i = 0; i < history.runs.size(); ++i)
        table.rows[i][kBar] = bar(history.runs[i].scores[score], highest, width, layout.blocks);
    out << captionLabel(kKernels[score]) << '\n' << table.text();
}

}  // namespace

std::string historyText(const HistoryFile& file, const TextLayout& layout) {
    const RecordHistory& history = file.history;
    const std::string& path = file.path;
    std::ostringstream out;
    if (history.runs.empty()) {
        out << "В «" << printableText(path) << "» нет ни одного прогона.\n";
        return out.str();
    }
    out << "Файл: " << printableText(path) << "\nПрогонов: " << history.runs.size()
        << ", от первого к последнему\n\n";

    const TextColumn scoreColumn{Align::Right, 10, ""};
    TextTable runs{.columns = withStamp({scoreColumn, scoreColumn, scoreColumn}),
                   .rows = {{"№", "Дата", "Время"}}};
    for (const KernelNames& names : kKernelNames) runs.rows[0].emplace_back(names.heading);
    for (const RecordedRun& run : history.runs)
        runs.rows.push_back(
            stamped(run, {std::to_string(run.scores[0]), std::to_string(run.scores[1]),
                          std::to_string(run.scores[2])}));
    out << runs.text();

    for (std::size_t score = 0; score < kKernels.size(); ++score) {
        out << '\n';
        printBars(out, history, score, layout);
    }

    if (history.runs.size() < 2) return out.str();
    const RecordedRun& first = history.runs.front();
    const RecordedRun& last = history.runs.back();
    out << "\nИзменение от первого прогона к последнему:\n";
    TextTable changes{.columns = {{Align::Left}, {Align::Right, 10, " "}}};
    for (std::size_t score = 0; score < kKernels.size(); ++score)
        changes.rows.push_back({std::string(captionLabel(kKernels[score])),
                                change(first.scores[score], last.scores[score])});
    out << changes.text();
    return out.str();
}

std::string historyJson(const HistoryFile& file, const TextLayout&) {
    const RecordHistory& history = file.history;
    json runs = json::array();
    for (const RecordedRun& run : history.runs) {
        char date[16], time[16];
        if (run.date)
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", run.date->year, run.date->month,
                          run.date->day);
        if (run.time)
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", run.time->hour, run.time->minute,
                          run.time->second);
        json scores = json::object();
        for (std::size_t i = 0; i < kKernels.size(); ++i)
            scores[kKernelNames[i].key] = run.scores[i];
        runs.push_back({{"place", run.place > 0 ? json(run.place) : json(nullptr)},
                        {"line", run.line > 0 ? json(run.line) : json(nullptr)},
                        {"date", run.date ? json(date) : json(nullptr)},
                        {"time", run.time ? json(time) : json(nullptr)},
                        {"date_text", run.dateText},
                        {"time_text", run.timeText},
                        {"scores", scores}});
    }
    json skipped = json::array();
    for (const SkippedRecord& record : history.skipped)
        skipped.push_back({{"line", record.line > 0 ? json(record.line) : json(nullptr)},
                           {"reason", std::string(reasonCode(record.reason))}});
    const json document{{"runs", runs}, {"skipped", skipped}};
    return document.dump(2, ' ', false, json::error_handler_t::replace) + '\n';
}
