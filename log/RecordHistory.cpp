/*
 * Turns parsed runs and skip reasons into text. A run's date and time fall back to the recorded
 * text independently of each other, and the label is built on top of both.
 */
#include "log/RecordHistory.h"

#include <cstdio>

#include "common/TextColumns.h"

std::string RecordedRun::shownDate() const {
    if (!date) return dateText;
    char text[32];
    // Zero padding keeps the width steady: day 5, month 3 of 2026 gives "05.03.2026".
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
    // With a date but no readable time, the label ends after the date; the time's raw text is not
    // added.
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
    // Reached only by a value that is no enumerator, and gives an empty view. With no default
    // case, a compiler can warn when a new reason is left out.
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
