#pragma once

#include "cli/Options.h"
#include "cli/run/ConsoleRun.h"
#include "result/Result.h"

// Where a finished report goes: standard output in the chosen format, and besides that the
// JSON file of --output and the Pushgateway of --push. A file or a push that fails is a
// warning on err that names the reason; the report stays on standard output. Returns false
// when standard output could not take the report.
bool deliverReport(const CliOptions& options, const Result& result, const Console& console);
