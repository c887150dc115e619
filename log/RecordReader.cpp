#include "log/RecordReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>

#include "common/FileRead.h"
#include "common/LockedFile.h"
#include "common/ParseNumber.h"
#include "log/RecordLabels.h"
#include "log/Windows1251.h"

namespace {

constexpr std::string_view kHeader = kRecordHeader;
constexpr std::string_view kClosingLine = kRecordClosingLine;

// Quorvel's writers hold their lock for one record and its flush to disk.
constexpr int kLockAttempts = 200;
constexpr std::chrono::milliseconds kLockPause{10};  // 200 times: two seconds

using LocaleHandle = std::shared_ptr<std::remove_pointer_t<locale_t>>;

LocaleHandle makeLocale(const char* name) {
    locale_t locale = newlocale(LC_TIME_MASK, name, nullptr);
    if (locale == nullptr) return nullptr;
    return LocaleHandle(locale, freelocale);
}

struct RecordLine {
    std::string_view text;
    std::size_t number;
    bool ended = true;  // false for a last line that the file cuts off before its line end
};

// A record appended after a fragment that a failed write left behind starts in the middle of a
// line: it is split off there, so that only the fragment is lost.
std::vector<RecordLine> splitLines(std::string_view text) {
    std::vector<RecordLine> lines;
    std::size_t number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        for (std::size_t glued; (glued = line.find(kHeader, 1)) != std::string_view::npos;) {
            lines.push_back({line.substr(0, glued), number});
            line.remove_prefix(glued);
        }
        lines.push_back({line, number, end != std::string_view::npos});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

bool isHeader(const RecordLine& line) {
    return line.text.starts_with(kHeader);
}

// Whether all of text follows the pattern.
bool parseWhole(const std::string& text, const StampPatterns::Pattern& pattern, tm& fields) {
    if (!pattern.locale) return false;
    fields = tm{};
    const char* stop =
        strptime_l(text.c_str(), pattern.format.c_str(), &fields, pattern.locale.get());
    return stop == text.c_str() + text.size();
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<CalendarDate> parseDate(const std::string& text, const StampPatterns& patterns) {
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (const StampPatterns::Pattern& pattern : patterns.date) {
        tm fields{};
        if (!parseWhole(text, pattern, fields)) continue;
        const CalendarDate date{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
        if (date.month < 1 || date.month > 12 || date.day < 1 ||
            date.day > kDaysInMonth[date.month - 1] ||
            (date.month == 2 && date.day == 29 && !isLeapYear(date.year)))
            continue;
        return date;
    }
    return std::nullopt;
}

std::optional<WallClockTime> parseTime(const std::string& text, const StampPatterns& patterns) {
    for (const StampPatterns::Pattern& pattern : patterns.time) {
        tm fields{};
        if (parseWhole(text, pattern, fields))
            return WallClockTime{fields.tm_hour, fields.tm_min, fields.tm_sec};
    }
    return std::nullopt;
}

// The header's "<date> <time>": a date or a time may hold spaces of its own (a 12-hour
// clock's "02:05:09 PM"), so each space is tried as the one between them, the first that
// gives both a date and a time winning, then the first that gives either.
void parseStamp(std::string_view stamp, const StampPatterns& patterns, RecordedRun& run) {
    std::optional<RecordedRun> partial;
    for (std::size_t space = stamp.find(' '); space != std::string_view::npos;
         space = stamp.find(' ', space + 1)) {
        RecordedRun candidate;
        candidate.dateText = stamp.substr(0, space);
        candidate.timeText = stamp.substr(space + 1);
        candidate.date = parseDate(candidate.dateText, patterns);
        candidate.time = parseTime(candidate.timeText, patterns);
        if (candidate.date && candidate.time) {
            partial = std::move(candidate);
            break;
        }
        if (!partial && (candidate.date || candidate.time)) partial = std::move(candidate);
    }
    if (partial) {
        run.dateText = std::move(partial->dateText);
        run.timeText = std::move(partial->timeText);
        run.date = partial->date;
        run.time = partial->time;
        return;
    }
    const std::size_t space = stamp.find(' ');
    run.dateText = stamp.substr(0, space);
    if (space != std::string_view::npos) run.timeText = stamp.substr(space + 1);
}

// The record whose header is lines[at], or why it is none. `used` is the number of lines it
// takes: a damaged record takes every line up to the next header.
std::optional<SkippedRecord::Reason> parseRecord(const std::vector<RecordLine>& lines,
                                                 std::size_t at, const StampPatterns& patterns,
                                                 RecordedRun& run, std::size_t& used) {
    std::optional<SkippedRecord::Reason> damage;
    used = 1;
    for (; used < 5; ++used) {
        if (at + used >= lines.size() || isHeader(lines[at + used]) || !lines[at + used].ended) {
            damage = SkippedRecord::Reason::Incomplete;
            break;
        }
        const std::string_view text = lines[at + used].text;
        if (used == 4) {
            if (text != kClosingLine) damage = SkippedRecord::Reason::UnexpectedLine;
        } else if (!text.starts_with(kScoreLabels[used - 1])) {
            damage = SkippedRecord::Reason::UnexpectedLine;
        } else if (const auto value =
                       parseNumber<std::int64_t>(text.substr(kScoreLabels[used - 1].size()))) {
            run.scores[used - 1] = *value;
        } else {
            damage = SkippedRecord::Reason::BadScore;
        }
        if (damage) break;
    }
    if (damage) {
        while (at + used < lines.size() && !isHeader(lines[at + used])) ++used;
        return damage;
    }
    run.line = lines[at].number;
    parseStamp(lines[at].text.substr(kHeader.size()), patterns, run);
    return std::nullopt;
}

// Bytes that begin in the middle of the file begin with the tail of a record: whatever
// precedes the first header is left out.
RecordHistory parse(std::string_view bytes, const StampPatterns& patterns,
                    bool startsInsideRecord) {
    const std::string text = windows1251ToUtf8(bytes);
    const std::vector<RecordLine> lines = splitLines(text);
    RecordHistory history;
    std::size_t at = 0;
    if (startsInsideRecord)
        while (at < lines.size() && !isHeader(lines[at])) ++at;
    while (at < lines.size()) {
        if (!isHeader(lines[at])) {
            const std::size_t first = lines[at].number;
            while (at < lines.size() && !isHeader(lines[at])) ++at;
            history.skipped.push_back({first, SkippedRecord::Reason::Foreign});
            continue;
        }
        RecordedRun run;
        std::size_t used = 0;
        if (const auto damage = parseRecord(lines, at, patterns, run, used)) {
            history.skipped.push_back({lines[at].number, *damage});
        } else {
            run.place = history.runs.size() + 1;
            history.runs.push_back(std::move(run));
        }
        at += used;
    }
    return history;
}

// The open file, locked for reading, until destroyed.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) : path_(path) {
        using Code = RecordReadError::Code;
        using Failure = OpenedRegularFile::Failure;
        OpenedRegularFile opened = openRegularFile(path, O_RDONLY);
        switch (opened.failure) {
            case Failure::None:
                break;
            case Failure::NotRegularFile:
                fail(Code::NotRegularFile, 0);
            case Failure::OpenFailed:
                fail(Code::OpenFailed, opened.error);
            case Failure::StatFailed:
                fail(Code::ReadFailed, opened.error);
        }
        fd_ = std::move(opened.fd);
        const int error = lockFile(fd_.get(), FileLock::Shared, kLockAttempts, kLockPause);
        if (error == EWOULDBLOCK) fail(Code::Busy, 0);
        if (error != 0) fail(Code::ReadFailed, error);
        // The size once locked: no Quorvel writer adds to it while the lock is held.
        struct stat status {};
        if (fstat(fd_.get(), &status) != 0) fail(Code::ReadFailed, errno);
        size_ = static_cast<std::uint64_t>(status.st_size);
    }

    std::uint64_t size() const { return size_; }

    // The bytes from offset to the size the file had when locked, fewer where a program that
    // does not lock has cut the file short since.
    std::string readFrom(std::uint64_t offset) {
        std::string bytes;
        if (const int error = readRange(fd_.get(), offset, size_ - offset, bytes))
            fail(RecordReadError::Code::ReadFailed, error);
        return bytes;
    }

private:
    [[noreturn]] void fail(RecordReadError::Code code, int error) {
        fd_.reset();
        throw RecordReadError(code, error, path_);
    }

    std::string path_;
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

// "FILE: REASON", in the words of every command that reads a file (common/FileRead.h).
std::string readErrorText(RecordReadError::Code code, int error, const std::string& path) {
    using Code = RecordReadError::Code;
    switch (code) {
        case Code::OpenFailed:
            return path + ": " + fileFailureText(FileFailure::OpenFailed, error);
        case Code::NotRegularFile:
            return path + ": " + fileFailureText(FileFailure::NotRegularFile);
        case Code::Busy:
            return path + ": занят другой программой дольше двух секунд";
        case Code::ReadFailed:
            return path + ": " + fileFailureText(FileFailure::ReadFailed, error);
    }
    return path;
}

}  // namespace

StampPatterns StampPatterns::cLocale() {
    const LocaleHandle c = makeLocale("C");
    return {{{"%m/%d/%y", c}}, {{"%H:%M:%S", c}}};
}

StampPatterns StampPatterns::withPatterns(const std::string& date, const std::string& time) {
    StampPatterns patterns = cLocale();
    const LocaleHandle c = patterns.date.front().locale;
    patterns.date.insert(patterns.date.begin(), {date, c});
    patterns.time.insert(patterns.time.begin(), {time, c});
    return patterns;
}

StampPatterns StampPatterns::fromEnvironment() {
    StampPatterns patterns = cLocale();
    if (const LocaleHandle local = makeLocale("")) {
        patterns.date.insert(patterns.date.begin(), {nl_langinfo_l(D_FMT, local.get()), local});
        patterns.time.insert(patterns.time.begin(), {nl_langinfo_l(T_FMT, local.get()), local});
    }
    return patterns;
}

std::string RecordedRun::shownDate() const {
    if (!date) return dateText;
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date->day, date->month, date->year);
    return text;
}

std::string RecordedRun::shownTime() const {
    if (!time) return timeText;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time->hour, time->minute, time->second);
    return text;
}

std::string RecordedRun::label() const {
    if (!date) return "Прогон " + std::to_string(place);
    std::string text = "Прогон " + shownDate();
    if (time) text.append(" ").append(shownTime());
    return text;
}

std::string_view reasonCode(SkippedRecord::Reason reason) {
    switch (reason) {
        case SkippedRecord::Reason::Foreign:
            return "foreign";
        case SkippedRecord::Reason::Incomplete:
            return "incomplete";
        case SkippedRecord::Reason::UnexpectedLine:
            return "unexpected_line";
        case SkippedRecord::Reason::BadScore:
            return "bad_score";
    }
    return {};
}

std::string_view reasonText(SkippedRecord::Reason reason) {
    switch (reason) {
        case SkippedRecord::Reason::Foreign:
            return "посторонний текст, не запись Quorvel";
        case SkippedRecord::Reason::Incomplete:
            return "запись оборвана";
        case SkippedRecord::Reason::UnexpectedLine:
            return "в записи чужая строка";
        case SkippedRecord::Reason::BadScore:
            return "оценка в записи — не целое число";
    }
    return {};
}

RecordReadError::RecordReadError(Code code, int error, const std::string& path)
    : std::runtime_error(readErrorText(code, error, path)), code_(code), error_(error) {}

RecordHistory parseRecords(std::string_view bytes, const StampPatterns& patterns) {
    return parse(bytes, patterns, false);
}

RecordHistory readRecords(const std::string& path, const StampPatterns& patterns) {
    LockedFile file(path);
    return parse(file.readFrom(0), patterns, false);
}

RecordHistory readLastRecords(const std::string& path, std::size_t count,
                              const StampPatterns& patterns) {
    if (count == 0) return {};
    LockedFile file(path);
    // A record is about 250 bytes: the first window holds four times the runs asked for.
    std::uint64_t window = std::max<std::uint64_t>(4096, count * 1024);
    std::uint64_t offset = 0;
    RecordHistory history;
    for (;;) {
        offset = file.size() > window ? file.size() - window : 0;
        const std::string bytes = file.readFrom(offset);
        std::string_view part = bytes;
        if (offset > 0) {
            const std::size_t lineEnd = part.find('\n');
            part.remove_prefix(lineEnd == std::string_view::npos ? part.size() : lineEnd + 1);
        }
        history = parse(part, patterns, offset > 0);
        if (history.runs.size() >= count || offset == 0) break;
        window *= 4;
    }

    auto keepLast = [count](RecordHistory& h) {
        if (h.runs.size() > count)
            h.runs.erase(h.runs.begin(), h.runs.end() - static_cast<std::ptrdiff_t>(count));
        const std::size_t firstLine = h.runs.empty() ? 0 : h.runs.front().line;
        std::erase_if(h.skipped,
                      [firstLine](const SkippedRecord& s) { return s.line < firstLine; });
    };
    keepLast(history);
    if (offset == 0) return history;

    const bool needsNumbers =
        !history.skipped.empty() || std::any_of(history.runs.begin(), history.runs.end(),
                                                [](const RecordedRun& run) { return !run.date; });
    if (needsNumbers) {
        history = parse(file.readFrom(0), patterns, false);
        keepLast(history);
        return history;
    }
    for (RecordedRun& run : history.runs) run.line = run.place = 0;
    return history;
}
