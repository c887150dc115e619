#pragma once

#include <string>

#include "cli/Console.h"

// quorvel-cli report [--json] FILE...: the results of many machines (from --json or
// --output) in one table, one row per host; see Fleet.h. argv[0] is "report". Files that are
// not results are named on err and skipped. Returns the exit status: 0, 2 for a bad command
// line, 5 when no file is a result, 6 when the output is lost. The text fits the console's
// columns, shortening the CPU models first.
int runReportCommand(int argc, char* argv[], const Console& console);

std::string reportUsage();
