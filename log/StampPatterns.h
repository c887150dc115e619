#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <locale.h>

// A record's date and time read back from the text its header holds, whichever regional
// settings wrote it.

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

// A header's "<date> <time>" split into its two texts, each with what the forms agree it is.
struct StampReading {
    std::string dateText, timeText;  // as written, in UTF-8
    std::optional<CalendarDate> date;
    std::optional<WallClockTime> time;
};

// A date or a time may hold spaces of its own (a 12-hour clock's "02:05:09 PM"), so each space
// is tried as the one between them, the first that gives both a date and a time winning, then
// the first that gives either; where none does, the texts part at the first space. A date and a
// time are only looked for where each is at most 64 bytes long: a longer stamp is no locale's
// and stays text.
StampReading readStamp(std::string_view stamp, const StampPatterns& patterns);
