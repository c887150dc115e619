#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/StampPatterns.h"

// What "Quorvel.txt" holds as a reader finds it: the runs its records give, and the stretches
// that are no readable record.

struct RecordedRun {
    // The record's first line in the file and its number among the file's readable runs, both
    // from 1; 0 where a read from the end did not reach the file's start.
    std::size_t line = 0;
    std::size_t place = 0;
    std::string dateText, timeText;    // as written, in UTF-8
    std::optional<CalendarDate> date;  // where the forms that read the text agree on one
    std::optional<WallClockTime> time;
    std::array<std::int64_t, 3> scores{};  // integer, double, 48-bit

    // "22.12.2026" and "14:05:09", or the texts as written where they were not read.
    std::string shownDate() const;
    std::string shownTime() const;
    // "Прогон 22.12.2026 14:05:09"; a run whose date is only text is named by its place,
    // "Прогон 7", or where that is unknown by its text, cut to 40 characters.
    std::string label() const;
};

struct SkippedRecord {
    enum class Reason { Foreign, Incomplete, UnexpectedLine, BadScore };
    std::size_t line;  // the first line of what was skipped, from 1; 0 as in RecordedRun
    Reason reason;
    bool operator==(const SkippedRecord&) const = default;
};

// "foreign", "incomplete", "unexpected_line", "bad_score": stable names for scripts.
std::string_view reasonCode(SkippedRecord::Reason reason);
// The same in words, in Russian.
std::string_view reasonText(SkippedRecord::Reason reason);

struct RecordHistory {
    std::vector<RecordedRun> runs;  // in the file's order, oldest first
    std::vector<SkippedRecord> skipped;
};
