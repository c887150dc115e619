#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/RecordFile.h"
#include "log/RecordParser.h"
#include "log/StampPatterns.h"
#include "tests/support/ScopedEnv.h"

namespace {

TEST(StampPatternsTest, DatesAndTimesFollowTheLocalesPatternOrTheCLocales) {
    const struct {
        const char* name;
        StampPatterns patterns;
        std::string stamp;
        std::optional<CalendarDate> date;
        std::optional<WallClockTime> time;
        std::string dateText, timeText;
    } cases[] = {
        {"C", StampPatterns::cLocale(), "12/22/26 14:05:09", CalendarDate{2026, 12, 22},
         WallClockTime{14, 5, 9}, "12/22/26", "14:05:09"},
        {"Russian", StampPatterns::withPatterns("%d.%m.%Y", "%H:%M:%S"), "22.12.2026 9:05:07",
         CalendarDate{2026, 12, 22}, WallClockTime{9, 5, 7}, "22.12.2026", "9:05:07"},
        {"C beside another locale", StampPatterns::withPatterns("%d.%m.%Y", "%H:%M:%S"),
         "12/22/26 14:05:09", CalendarDate{2026, 12, 22}, WallClockTime{14, 5, 9}, "12/22/26",
         "14:05:09"},
        {"12-hour clock", StampPatterns::withPatterns("%m/%d/%Y", "%I:%M:%S %p"),
         "12/22/2026 02:05:09 PM", CalendarDate{2026, 12, 22}, WallClockTime{14, 5, 9},
         "12/22/2026", "02:05:09 PM"},
        {"another locale's date in C", StampPatterns::cLocale(), "22.12.2026 9:05:07", std::nullopt,
         WallClockTime{9, 5, 7}, "22.12.2026", "9:05:07"},
        {"no known form", StampPatterns::cLocale(), "2026?12?22? 14?05?09?", std::nullopt,
         std::nullopt, "2026?12?22?", "14?05?09?"},
        {"no time at all", StampPatterns::cLocale(), "12/22/26", std::nullopt, std::nullopt,
         "12/22/26", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StampReading stamp = readStamp(c.stamp, c.patterns);
        EXPECT_EQ(stamp.date, c.date);
        EXPECT_EQ(stamp.time, c.time);
        EXPECT_EQ(stamp.dateText, c.dateText);
        EXPECT_EQ(stamp.timeText, c.timeText);
    }
}

// The locales compiled for the tests (tests/make-test-locales.sh), and two that stand in for
// ones they lack: a day/month/year and a 12-hour month/day/four-digit year.
struct Reader {
    const char* name;
    StampPatterns patterns;
};

std::vector<Reader> readers() {
    const ScopedEnv locales("LOCPATH", QUORVEL_TEST_LOCALES);
    std::vector<Reader> all;
    for (const char* name :
         {"C.UTF-8", "ru_RU.UTF-8", "de_DE.ISO-8859-1", "ja_JP.UTF-8", "fa_IR.UTF-8"}) {
        if (const locale_t locale = newlocale(LC_TIME_MASK, name, nullptr)) {
            freelocale(locale);
            all.push_back({name, StampPatterns::forLocale(name)});
        } else {
            ADD_FAILURE() << "test locale " << name << " was not compiled";
        }
    }
    all.push_back({"dd/mm/yy", StampPatterns::withPatterns("%d/%m/%y", "%H:%M:%S")});
    all.push_back({"mm/dd/yyyy 12-hour", StampPatterns::withPatterns("%m/%d/%Y", "%I:%M:%S %p")});
    return all;
}

// Each stamp as every reader reads it: what all read, but where a reader reads it otherwise.
TEST(StampPatternsTest, AStampIsReadInEveryFormWrittenAndOnlyWhereTheFormsAgree) {
    using Date = std::optional<CalendarDate>;
    using Time = std::optional<WallClockTime>;
    const Date kText = std::nullopt;
    const struct {
        const char* stamp;
        Date date;
        Time time;
        std::vector<std::pair<std::string, Date>> otherwise;
    } cases[] = {
        // As ru_RU and de_DE write it.
        {"24.12.2026 14:05:09", CalendarDate{2026, 12, 24}, WallClockTime{14, 5, 9}, {}},
        // A day and a month that would both be months: only a day.month.year has dots.
        {"05.06.2026 9:05:07", CalendarDate{2026, 6, 5}, WallClockTime{9, 5, 7}, {}},
        // As C writes it, and every locale whose own form Windows-1251 cannot hold.
        {"12/24/26 14:05:09", CalendarDate{2026, 12, 24}, WallClockTime{14, 5, 9}, {}},
        // The 6th of May to the C form, the 5th of June to a day/month/year.
        {"05/06/26 14:05:09",
         CalendarDate{2026, 5, 6},
         WallClockTime{14, 5, 9},
         {{"dd/mm/yy", kText}}},
        // The two-digit year's form must not read the year 20 and leave "26".
        {"12/24/2026 02:05:09 PM",
         kText,
         std::nullopt,
         {{"mm/dd/yyyy 12-hour", CalendarDate{2026, 12, 24}}}},
        // Nor a four-digit year's form the year 26.
        {"24.12.26 14:05:09", kText, WallClockTime{14, 5, 9}, {}},
        {"29.02.2027 14:05:09", kText, WallClockTime{14, 5, 9}, {}},
    };
    for (const Reader& reader : readers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ": " + c.stamp);
            Date date = c.date;
            for (const auto& [name, otherwise] : c.otherwise)
                if (name == reader.name) date = otherwise;
            const StampReading stamp = readStamp(c.stamp, reader.patterns);
            EXPECT_EQ(stamp.date, date);
            // Only the 12-hour clock reads "02:05:09 PM".
            EXPECT_EQ(stamp.time, std::string_view(c.stamp).ends_with(" PM") &&
                                          reader.name == std::string_view("mm/dd/yyyy 12-hour")
                                      ? Time(WallClockTime{14, 5, 9})
                                      : c.time);
        }
    }
}

// What a writer in one locale records today, a reader in another reads back as today, through
// the file's own bytes.
TEST(StampPatternsTest, TodaysStampIsReadBackUnderAnotherLocale) {
    const ScopedEnv locales("LOCPATH", QUORVEL_TEST_LOCALES);
    const auto today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    };
    for (const char* writer :
         {"C", "ru_RU.UTF-8", "de_DE.ISO-8859-1", "ja_JP.UTF-8", "fa_IR.UTF-8"}) {
        for (const char* reader : {"C.UTF-8", "ru_RU.UTF-8"}) {
            SCOPED_TRACE(std::string(writer) + " read in " + reader);
            const CalendarDate before = today();
            const RecordStamp stamp = localStamp(writer);
            const CalendarDate after = today();
            const RecordHistory history =
                parseRecords(formatRecord(stamp, "1", "2", "3"), StampPatterns::forLocale(reader));
            ASSERT_EQ(history.runs.size(), 1u);
            const RecordedRun& run = history.runs[0];
            ASSERT_TRUE(run.date) << stamp.date;
            EXPECT_TRUE(*run.date == before || *run.date == after) << stamp.date;
            EXPECT_TRUE(run.time) << stamp.time;
        }
    }
}

}  // namespace
