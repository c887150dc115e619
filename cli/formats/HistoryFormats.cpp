#include "cli/formats/HistoryFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "bench/Captions.h"
#include "cli/formats/NumberText.h"
#include "common/TextColumns.h"

namespace {

using json = nlohmann::ordered_json;

constexpr const char* kScoreKeys[] = {"integer", "double", "real48"};
// Eighths of a character cell, from one eighth to seven.
constexpr std::string_view kEighths[] = {"▏", "▎", "▍", "▌", "▋", "▊", "▉"};
constexpr std::string_view kFullBlock = "█";
constexpr std::size_t kNarrowestBar = 10;

// Where a run's date and time are texts of another length, the columns widen to the longest.
struct Columns {
    std::size_t place = 1, date = 10, time = 8;
    explicit Columns(const ResultsHistory& history) {
        for (const HistoryRun& run : history.runs) {
            place = std::max(place, std::to_string(run.place).size());
            date = std::max(date, characters(run.shownDate()));
            time = std::max(time, characters(run.shownTime()));
        }
    }
    std::string stamp(const HistoryRun& run) const {
        return padLeft(std::to_string(run.place), place) + "  " + padRight(run.shownDate(), date) +
               "  " + padRight(run.shownTime(), time);
    }
    std::size_t stampWidth() const { return place + date + time + 4; }
};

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

void printBars(std::ostream& out, const ResultsHistory& history, const Columns& columns,
               std::size_t score, const TextLayout& layout) {
    std::int64_t highest = 0;
    std::size_t valueWidth = 1;
    for (const HistoryRun& run : history.runs) {
        highest = std::max(highest, run.scores[score]);
        valueWidth = std::max(valueWidth, std::to_string(run.scores[score]).size());
    }
    const std::size_t used = columns.stampWidth() + 2 + 1 + valueWidth;
    const std::size_t width =
        layout.columns > used + kNarrowestBar ? layout.columns - used : kNarrowestBar;
    out << captionLabel(kCaptions[score]) << '\n';
    for (const HistoryRun& run : history.runs) {
        const std::string drawn = bar(run.scores[score], highest, width, layout.blocks);
        out << columns.stamp(run) << "  " << padRight(drawn, width) << ' '
            << padLeft(std::to_string(run.scores[score]), valueWidth) << '\n';
    }
}

}  // namespace

void printHistory(std::ostream& out, const ResultsHistory& history, const std::string& path,
                  const TextLayout& layout) {
    if (history.runs.empty()) {
        out << "В «" << path << "» нет ни одного прогона.\n";
        return;
    }
    out << "Файл: " << path << "\nПрогонов: " << history.runs.size()
        << ", от первого к последнему\n\n";

    const Columns columns(history);
    constexpr std::size_t kScoreWidth = 10;
    out << padLeft("№", columns.place) << "  " << padRight("Дата", columns.date) << "  "
        << padRight("Время", columns.time);
    for (std::string_view name : kScoreHeads) out << padLeft(name, kScoreWidth);
    out << '\n';
    for (const HistoryRun& run : history.runs) {
        out << columns.stamp(run);
        for (std::int64_t score : run.scores) out << padLeft(std::to_string(score), kScoreWidth);
        out << '\n';
    }

    for (std::size_t score = 0; score < 3; ++score) {
        out << '\n';
        printBars(out, history, columns, score, layout);
    }

    if (history.runs.size() < 2) return;
    const HistoryRun& first = history.runs.front();
    const HistoryRun& last = history.runs.back();
    out << "\nИзменение от первого прогона к последнему:\n";
    std::size_t labelWidth = 0;
    for (Caption caption : kCaptions)
        labelWidth = std::max(labelWidth, characters(captionLabel(caption)));
    for (std::size_t score = 0; score < 3; ++score)
        out << padRight(captionLabel(kCaptions[score]), labelWidth + 1)
            << padLeft(change(first.scores[score], last.scores[score]), kScoreWidth) << '\n';
}

json historyJson(const ResultsHistory& history) {
    json runs = json::array();
    for (const HistoryRun& run : history.runs) {
        char date[16], time[16];
        if (run.date)
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", run.date->year, run.date->month,
                          run.date->day);
        if (run.time)
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", run.time->hour, run.time->minute,
                          run.time->second);
        json scores = json::object();
        for (std::size_t i = 0; i < 3; ++i) scores[kScoreKeys[i]] = run.scores[i];
        runs.push_back({{"place", run.place},
                        {"line", run.line},
                        {"date", run.date ? json(date) : json(nullptr)},
                        {"time", run.time ? json(time) : json(nullptr)},
                        {"date_text", run.dateText},
                        {"time_text", run.timeText},
                        {"scores", scores}});
    }
    json skipped = json::array();
    for (const SkippedRecord& record : history.skipped)
        skipped.push_back(
            {{"line", record.line}, {"reason", std::string(reasonCode(record.reason))}});
    return {{"runs", runs}, {"skipped", skipped}};
}
