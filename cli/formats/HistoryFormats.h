#pragma once

#include <string>

#include "cli/formats/Format.h"
#include "log/RecordReader.h"

// The runs read from a results file, and the file's name as the command line gave it.
struct HistoryFile {
    std::string path;
    RecordHistory history;
};

// The runs as a table, oldest first; for each score a bar per run, scaled to the highest
// score and fitted to the width; and each score's change from the first run to the last.
std::string historyText(const HistoryFile& file, const TextLayout& layout);

// {"runs": [{"place", "line", "date" (YYYY-MM-DD or null), "time" (HH:MM:SS or null),
//            "date_text", "time_text", "scores": {"integer", "double", "real48"}}, ...],
//  "skipped": [{"line", "reason"}, ...]}; "place" and "line" are null where a read from the
// end did not reach the file's start. One indented object and a line end.
std::string historyJson(const HistoryFile& file, const TextLayout& layout = {});
