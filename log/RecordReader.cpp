#include "log/RecordReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>

#include "common/FileRead.h"
#include "common/LockedFile.h"
#include "common/ParseNumber.h"
#include "common/TextColumns.h"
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

// Where a whole read must not cost more than the records it keeps: the file is read in blocks
// of this size, each line converted on its own.
constexpr std::size_t kBlockBytes = 64 * 1024;
// A record's longest line has under 200 bytes. A longer line is kept only up to here (a score
// line that long is damaged whatever follows), so that one line never costs its length.
constexpr std::size_t kLongestLine = 4096;
// No locale writes a date or a time of more bytes than this: a stamp is split into its date and
// time only where both parts are this short, so that a header of many spaces costs strptime no
// more than a few short texts.
constexpr std::size_t kLongestStampPart = 64;

// The header as the file holds it, to find a record glued onto a fragment before the bytes of
// its line are converted.
const std::string& headerBytes() {
    static const std::string bytes = fixedTextInWindows1251(kHeader);
    return bytes;
}

// Appends the next block of bytes to the buffer; false once there are none.
using BlockSource = std::function<bool(std::string&)>;

struct RecordLine {
    std::string text;  // in UTF-8
    std::size_t number = 0;
    bool ended = true;  // false for a last line that the file cuts off before its line end
    bool cut = false;   // longer than kLongestLine, and kept only that far
};

// The lines of the blocks, one at a time. A record appended after a fragment that a failed
// write left behind starts in the middle of a line: it is split off there, so that only the
// fragment is lost.
class LineSplitter {
public:
    explicit LineSplitter(BlockSource source) : source_(std::move(source)) {}

    bool next(RecordLine& line) {
        const std::string& header = headerBytes();
        raw_.clear();
        line.number = number_;
        line.cut = false;
        // Empty lines are what costs most per byte: they take the shortest way.
        if (buffer_.size() - pos_ >= header.size() && buffer_[pos_] == '\n') {
            ++pos_;
            ++number_;
            line.ended = true;
            line.text.clear();
            return true;
        }
        line.ended = false;
        std::size_t length = 0;  // of the line so far, kept or not
        bool glued = false;
        for (;;) {
            fill(header.size());
            const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
            if (rest.empty()) {
                if (length == 0) return false;
                break;
            }
            // A header may only be told from the bytes that have all of its length after them.
            const std::size_t scan = end_ ? rest.size() : rest.size() - (header.size() - 1);
            const std::size_t lineEnd = std::min(rest.substr(0, scan).find('\n'), scan);
            std::size_t gluedAt = std::string_view::npos;
            if (const std::size_t from = length == 0 ? 1 : 0; from < lineEnd)
                gluedAt = rest.substr(0, lineEnd + header.size() - 1).find(header, from);
            glued = gluedAt < lineEnd;
            const std::size_t take = glued ? gluedAt : lineEnd;
            if (raw_.size() < kLongestLine)
                raw_.append(rest.substr(0, std::min(take, kLongestLine - raw_.size())));
            length += take;
            pos_ += take;
            if (glued) {
                line.ended = true;
                break;
            }
            if (lineEnd < scan) {
                ++pos_;
                ++number_;
                line.ended = true;
                break;
            }
        }
        line.cut = length > kLongestLine;
        if (!glued && !line.cut && raw_.ends_with('\r')) raw_.pop_back();
        line.text.clear();
        appendWindows1251AsUtf8(raw_, line.text);
        return true;
    }

private:
    // At least `want` bytes after the position, where the blocks still have them.
    void fill(std::size_t want) {
        while (!end_ && buffer_.size() - pos_ < want) {
            buffer_.erase(0, pos_);
            pos_ = 0;
            if (!source_(buffer_)) end_ = true;
        }
    }

    BlockSource source_;
    std::string buffer_, raw_;
    std::size_t pos_ = 0;
    bool end_ = false;
    std::size_t number_ = 1;
};

bool isHeader(const RecordLine& line) {
    return std::string_view(line.text).starts_with(kHeader);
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

bool isCalendarDate(const CalendarDate& date) {
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= kDaysInMonth[date.month - 1] &&
           !(date.month == 2 && date.day == 29 && !isLeapYear(date.year));
}

// strptime's %Y takes from one to four digits, so a four-digit-year form would read another
// form's two-digit year ("24.12.26", "05/06/07") as the year 26 or 5, which no record was
// written in; such a reading does not count.
bool readsFourDigitYear(const std::string& format) {
    for (std::size_t at = format.find('%'); at != std::string::npos && at + 1 < format.size();
         at = format.find('%', at + 2))
        if (format[at + 1] == 'Y') return true;
    return false;
}

// What every form that reads the text reads, where they agree; nothing where none reads it or
// two read it differently, since then the text does not tell which date the writer meant.
template <typename Value, typename Read>
std::optional<Value> agreedReading(const std::string& text,
                                   const std::vector<StampPatterns::Pattern>& patterns,
                                   const Read& read) {
    std::optional<Value> agreed;
    for (const StampPatterns::Pattern& pattern : patterns) {
        tm fields{};
        if (!parseWhole(text, pattern, fields)) continue;
        const std::optional<Value> value = read(pattern, fields);
        if (!value) continue;
        if (agreed && *agreed != *value) return std::nullopt;
        agreed = value;
    }
    return agreed;
}

std::optional<CalendarDate> parseDate(const std::string& text, const StampPatterns& patterns) {
    return agreedReading<CalendarDate>(
        text, patterns.date,
        [](const StampPatterns::Pattern& pattern, const tm& fields) -> std::optional<CalendarDate> {
            const CalendarDate date{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
            if (!isCalendarDate(date)) return std::nullopt;
            if (date.year < 1000 && readsFourDigitYear(pattern.format)) return std::nullopt;
            return date;
        });
}

std::optional<WallClockTime> parseTime(const std::string& text, const StampPatterns& patterns) {
    return agreedReading<WallClockTime>(
        text, patterns.time, [](const StampPatterns::Pattern&, const tm& fields) {
            return std::optional(WallClockTime{fields.tm_hour, fields.tm_min, fields.tm_sec});
        });
}

// The header's "<date> <time>": a date or a time may hold spaces of its own (a 12-hour
// clock's "02:05:09 PM"), so each space is tried as the one between them, the first that
// gives both a date and a time winning, then the first that gives either. Only spaces that
// leave both parts short are tried: a longer stamp is no locale's and stays text.
void parseStamp(std::string_view stamp, const StampPatterns& patterns, RecordedRun& run) {
    std::optional<RecordedRun> partial;
    const std::size_t firstTried =
        stamp.size() > kLongestStampPart + 1 ? stamp.size() - kLongestStampPart - 1 : 0;
    for (std::size_t space = stamp.find(' ', firstTried);
         space != std::string_view::npos && space <= kLongestStampPart;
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

// The records of a file's lines, fed one at a time, so that what it holds is the records it
// keeps, never the lines. With `keep`, only the last `keep` runs are kept, and of the skipped
// records those after the first of them.
class RecordParser {
public:
    // Lines that begin in the middle of the file begin with the tail of a record: the first,
    // which may be part of a line, and whatever follows it before the first header are left out.
    RecordParser(const StampPatterns& patterns, bool startsInsideRecord, std::size_t keep)
        : patterns_(patterns), keep_(keep), outside_(!startsInsideRecord) {}

    void feed(const RecordLine& line) {
        if (!outside_ && !inRecord_ && !damaged_) {
            // Still in the tail of a record that began before the bytes read.
            if (line.number == 1 || !isHeader(line)) return;
            outside_ = true;
        }
        if (isHeader(line)) {
            if (inRecord_) skip(SkippedRecord::Reason::Incomplete);
            inRecord_ = true;
            damaged_ = foreign_ = false;
            used_ = 1;
            run_ = RecordedRun{};
            run_.line = line.number;
            stamp_ = line.text.substr(kHeader.size());
            stampCut_ = line.cut;
            return;
        }
        if (inRecord_) {
            if (const auto damage = check(line)) {
                skip(*damage);
                damaged_ = true;
            } else if (++used_ == 5) {
                finishRun();
            }
            return;
        }
        if (damaged_ || foreign_) return;
        foreign_ = true;
        history_.skipped.push_back({line.number, SkippedRecord::Reason::Foreign});
    }

    RecordHistory finish() {
        if (inRecord_) skip(SkippedRecord::Reason::Incomplete);
        keepLast(keep_);
        return std::move(history_);
    }

private:
    // The record's next line, or why it spoils the record.
    std::optional<SkippedRecord::Reason> check(const RecordLine& line) {
        if (!line.ended) return SkippedRecord::Reason::Incomplete;
        const std::string_view text = line.text;
        if (used_ == 4)
            return text == kClosingLine ? std::nullopt
                                        : std::optional(SkippedRecord::Reason::UnexpectedLine);
        const std::string_view label = kScoreLabels[used_ - 1];
        if (!text.starts_with(label)) return SkippedRecord::Reason::UnexpectedLine;
        const auto value = parseNumber<std::int64_t>(text.substr(label.size()));
        if (!value) return SkippedRecord::Reason::BadScore;
        run_.scores[used_ - 1] = *value;
        return std::nullopt;
    }

    void skip(SkippedRecord::Reason reason) {
        history_.skipped.push_back({run_.line, reason});
        inRecord_ = false;
    }

    void finishRun() {
        inRecord_ = false;
        parseStamp(stamp_, patterns_, run_);
        if (stampCut_) (run_.timeText.empty() ? run_.dateText : run_.timeText) += "…";
        run_.place = ++places_;
        history_.runs.push_back(std::move(run_));
        // Dropped in halves, so that keeping the last runs of a long file costs each run once.
        if (keep_ > 0 && history_.runs.size() >= 2 * keep_) keepLast(keep_);
    }

    void keepLast(std::size_t count) {
        std::vector<RecordedRun>& runs = history_.runs;
        if (count == 0 || runs.size() <= count) return;
        runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(count));
        const std::size_t firstLine = runs.front().line;
        std::erase_if(history_.skipped,
                      [firstLine](const SkippedRecord& s) { return s.line < firstLine; });
    }

    const StampPatterns& patterns_;
    std::size_t keep_;
    RecordHistory history_;
    bool outside_;           // past the tail of a record that began before the bytes read
    bool inRecord_ = false;  // after a header, `used_` lines of the record read
    bool damaged_ = false;   // after a damaged record, until the next header
    bool foreign_ = false;   // in foreign text, already listed as skipped
    std::size_t used_ = 0, places_ = 0;
    RecordedRun run_;
    std::string stamp_;
    bool stampCut_ = false;
};

RecordHistory parseLines(BlockSource source, const StampPatterns& patterns, bool startsInsideRecord,
                         std::size_t keep) {
    LineSplitter lines(std::move(source));
    RecordParser parser(patterns, startsInsideRecord, keep);
    for (RecordLine line; lines.next(line);) parser.feed(line);
    return parser.finish();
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

    // The bytes from offset to the size the file had when locked, a block at a time; fewer
    // where a program that does not lock has cut the file short since.
    BlockSource blocksFrom(std::uint64_t offset) {
        return [this, offset](std::string& buffer) mutable {
            if (offset >= size_) return false;
            const std::size_t before = buffer.size();
            if (const int error =
                    readRange(fd_.get(), offset,
                              std::min<std::uint64_t>(kBlockBytes, size_ - offset), buffer))
                fail(RecordReadError::Code::ReadFailed, error);
            offset += buffer.size() - before;
            return buffer.size() > before;
        };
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

// A form the same as one already tried reads the same: those tried here name no months, days
// or AM and PM, so the locale they are read with does not change them.
void addPattern(std::vector<StampPatterns::Pattern>& patterns, StampPatterns::Pattern pattern) {
    if (std::none_of(patterns.begin(), patterns.end(),
                     [&](const StampPatterns::Pattern& p) { return p.format == pattern.format; }))
        patterns.push_back(std::move(pattern));
}

// The locale's own forms first, then the day.month.year and the C locale's.
StampPatterns withOwnForms(const std::string& date, const std::string& time,
                           const LocaleHandle& names) {
    StampPatterns patterns;
    const LocaleHandle c = makeLocale("C");
    patterns.date.push_back({date, names});
    patterns.time.push_back({time, names});
    addPattern(patterns.date, {"%d.%m.%Y", c});
    addPattern(patterns.date, {"%m/%d/%y", c});
    addPattern(patterns.time, {"%H:%M:%S", c});
    return patterns;
}

}  // namespace

StampPatterns StampPatterns::cLocale() {
    const LocaleHandle c = makeLocale("C");
    return {{{"%m/%d/%y", c}}, {{"%H:%M:%S", c}}};
}

StampPatterns StampPatterns::withPatterns(const std::string& date, const std::string& time) {
    return withOwnForms(date, time, makeLocale("C"));
}

StampPatterns StampPatterns::forLocale(const std::string& name) {
    const LocaleHandle local = makeLocale(name.c_str());
    if (!local) return withOwnForms("%d.%m.%Y", "%H:%M:%S", makeLocale("C"));
    return withOwnForms(nl_langinfo_l(D_FMT, local.get()), nl_langinfo_l(T_FMT, local.get()),
                        local);
}

StampPatterns StampPatterns::fromEnvironment() {
    return forLocale("");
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
    // A place that is unknown (a read from the end) gives way to the text as written, as
    // much of it as a list's line shows.
    if (!date && place == 0)
        return "Прогон " + shorten(timeText.empty() ? dateText : dateText + " " + timeText, 40);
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
    std::size_t at = 0;
    return parseLines(
        [bytes, at](std::string& buffer) mutable {
            if (at >= bytes.size()) return false;
            const std::string_view block = bytes.substr(at, kBlockBytes);
            buffer.append(block);
            at += block.size();
            return true;
        },
        patterns, false, 0);
}

RecordHistory readRecords(const std::string& path, const StampPatterns& patterns) {
    LockedFile file(path);
    return parseLines(file.blocksFrom(0), patterns, false, 0);
}

RecordHistory readLastRecords(const std::string& path, std::size_t count,
                              const StampPatterns& patterns, Reach reach) {
    if (count == 0) return {};
    LockedFile file(path);
    // A record is about 250 bytes: for the console, the first window holds four times the runs
    // asked for, and each next one four times the last, up to a limit; the window, which must
    // never wait, reads its kTailBytes at once.
    const std::uint64_t limit = reach == Reach::TailOnly ? kTailBytes : kFarTailBytes;
    std::uint64_t window = reach == Reach::TailOnly || count >= limit / 1024
                               ? limit
                               : std::max<std::uint64_t>(count * 1024, 4096);
    std::uint64_t offset = 0;
    RecordHistory history;
    for (;;) {
        offset = file.size() > window ? file.size() - window : 0;
        history = parseLines(file.blocksFrom(offset), patterns, offset > 0, count);
        if (history.runs.size() >= count || offset == 0 || window >= limit) break;
        window = std::min(window * 4, limit);
    }
    if (offset == 0) return history;

    const bool needsWholeFile = history.runs.size() < count || !history.skipped.empty() ||
                                std::any_of(history.runs.begin(), history.runs.end(),
                                            [](const RecordedRun& run) { return !run.date; });
    if (needsWholeFile && reach == Reach::WholeFileIfNeeded)
        return parseLines(file.blocksFrom(0), patterns, false, count);
    for (RecordedRun& run : history.runs) run.line = run.place = 0;
    for (SkippedRecord& skipped : history.skipped) skipped.line = 0;
    return history;
}
