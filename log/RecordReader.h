#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <locale.h>

// Reading "Quorvel.txt" back: the records that RecordFile appends (see RecordFile.h), in
// Windows-1251 with CR LF line ends. The reader never changes the file. A record that is
// damaged (cut short, a score that is no number) or text that is no record at all is reported
// with its line number and skipped; the records around it still count.
//
// Anyone may edit the file, so its size and shape bound nothing. The reader takes it in blocks
// and a line at a time: it holds the runs it keeps and one entry for each stretch it skips,
// never the file, and its time grows with the file's length alone. A line is read up to its
// first 4096 bytes (a record's lines have under 200); a header cut there keeps its date as text,
// ending in "…". A date and a time are only looked for where each is at most 64 bytes long.

struct CalendarDate {
    int year, month, day;
    bool operator==(const CalendarDate&) const = default;
};

struct WallClockTime {
    int hour, minute, second;
    bool operator==(const WallClockTime&) const = default;
};

// The forms a record's date and time are read in, each a strptime pattern with the locale
// whose names (of months, of AM and PM) it reads. A record may have been written under any
// locale and read under another, so every form is tried: a text is a date (or a time) only
// where all the forms that read it read the same one. "05.06.2026" is only a day.month.year,
// "12/24/26" only a month/day/year; "05/06/26" read as the 5th of June by one form and as the
// 6th of May by another stays text, as does any text that no form reads.
struct StampPatterns {
    struct Pattern {
        std::string format;
        std::shared_ptr<std::remove_pointer_t<locale_t>> locale;
    };
    std::vector<Pattern> date, time;

    // Every form the results file is written in, as far as a reader can know them: the
    // LC_TIME locale's short date and time patterns (where the locale exists), the day.month.
    // year of Russian and German regional settings (24.12.2026), and the C locale's
    // month/day/two-digit year and 24-hour time that a record falls back to.
    static StampPatterns fromEnvironment();
    // The same for the LC_TIME locale of that name ("" for the environment's).
    static StampPatterns forLocale(const std::string& name);
    // %m/%d/%y and %H:%M:%S only.
    static StampPatterns cLocale();
    // These patterns with the C locale's names, beside the day.month.year and the C forms: a
    // locale that the system need not have.
    static StampPatterns withPatterns(const std::string& date, const std::string& time);
};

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

// The records of a whole file's bytes.
RecordHistory parseRecords(std::string_view bytes, const StampPatterns& patterns);

class RecordReadError : public std::runtime_error {
public:
    enum class Code { OpenFailed, NotRegularFile, Busy, ReadFailed };
    RecordReadError(Code code, int error, const std::string& path);
    Code code() const { return code_; }
    int error() const { return error_; }  // the errno of a failed call, or 0

private:
    Code code_;
    int error_;
};

// The file's records. Only a regular file is read: it is opened without blocking (a FIFO
// without a writer would otherwise hang the reader) and held under a shared lock, so that
// Quorvel's writers never add a record halfway through the read; a writer that holds the lock
// for more than two seconds makes the read fail as busy. On a file system without locks the
// file is read unlocked, as the writers then write it. Throws RecordReadError.
RecordHistory readRecords(const std::string& path, const StampPatterns& patterns);

// How far from its end the file is read for its last runs: at 250 bytes a record, over 250 of
// them, and a few milliseconds of reading whatever the file holds.
inline constexpr std::uint64_t kTailBytes = 64 * 1024;
// How far the console reads from the end for more runs than the window's tail holds.
inline constexpr std::uint64_t kFarTailBytes = 4 * 1024 * 1024;

enum class Reach {
    // From 1 KiB a run asked for (at least 4 KiB), four times more each time, up to
    // kFarTailBytes; where those do not give the runs asked for, or their places (they hold a
    // damaged record, or a run whose date is only text, whose label needs its place), the whole
    // file is read, a block at a time, keeping only the last runs.
    WholeFileIfNeeded,
    // Never more than the last kTailBytes: fewer runs where those hold fewer, and where the
    // file's start lies beyond them, runs and skipped records without their lines and places.
    TailOnly,
};

// The last `count` runs of the file, read from its end so that a long file costs no more than
// its last records; `skipped` lists what was skipped after the first of the runs returned.
// Where the file's start was not reached, `line` and `place` are 0. Throws RecordReadError.
RecordHistory readLastRecords(const std::string& path, std::size_t count,
                              const StampPatterns& patterns,
                              Reach reach = Reach::WholeFileIfNeeded);
