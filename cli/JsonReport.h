#pragma once

#include <nlohmann/json.hpp>

#include "Report.h"

// The report as one JSON object. "scores" and "elapsed_seconds" are the medians of the runs
// (of one run, its own values), "k" the last run's, "runs" each run and "summary" the spread of
// each score; "log" says whether every record was written, and the first failure's stable code
// and reason.
nlohmann::ordered_json jsonReport(const Report& report);
