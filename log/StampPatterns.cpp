#include "log/StampPatterns.h"

#include <algorithm>
#include <ctime>

#include <langinfo.h>

namespace {

using LocaleHandle = std::shared_ptr<std::remove_pointer_t<locale_t>>;

LocaleHandle makeLocale(const char* name) {
    locale_t locale = newlocale(LC_TIME_MASK, name, nullptr);
    if (locale == nullptr) return nullptr;
    return LocaleHandle(locale, freelocale);
}

// No locale writes a date or a time of more bytes than this: a stamp is split into its date and
// time only where both parts are this short, so that a header of many spaces costs strptime no
// more than a few short texts.
constexpr std::size_t kLongestStampPart = 64;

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

StampReading readStamp(std::string_view stamp, const StampPatterns& patterns) {
    std::optional<StampReading> partial;
    const std::size_t firstTried =
        stamp.size() > kLongestStampPart + 1 ? stamp.size() - kLongestStampPart - 1 : 0;
    for (std::size_t space = stamp.find(' ', firstTried);
         space != std::string_view::npos && space <= kLongestStampPart;
         space = stamp.find(' ', space + 1)) {
        StampReading candidate;
        candidate.dateText = stamp.substr(0, space);
        candidate.timeText = stamp.substr(space + 1);
        candidate.date = parseDate(candidate.dateText, patterns);
        candidate.time = parseTime(candidate.timeText, patterns);
        if (candidate.date && candidate.time) return candidate;
        if (!partial && (candidate.date || candidate.time)) partial = std::move(candidate);
    }
    if (partial) return std::move(*partial);
    StampReading text;
    const std::size_t space = stamp.find(' ');
    text.dateText = stamp.substr(0, space);
    if (space != std::string_view::npos) text.timeText = stamp.substr(space + 1);
    return text;
}
