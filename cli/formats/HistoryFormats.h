#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "log/RecordReader.h"

// How wide the text may be, and whether its bars may use block characters or only '#'.
struct TextLayout {
    std::size_t columns = 80;
    bool blocks = true;
};

// The runs as a table, oldest first; for each score a bar per run, scaled to the highest
// score and fitted to the width; and each score's change from the first run to the last.
void printHistory(std::ostream& out, const RecordHistory& history, const std::string& path,
                  const TextLayout& layout);

// {"runs": [{"place", "line", "date" (YYYY-MM-DD or null), "time" (HH:MM:SS or null),
//            "date_text", "time_text", "scores": {"integer", "double", "real48"}}, ...],
//  "skipped": [{"line", "reason"}, ...]}; "place" and "line" are null where a read from the
// end did not reach the file's start.
nlohmann::ordered_json historyJson(const RecordHistory& history);
