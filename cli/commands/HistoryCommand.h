#pragma once

#include <string>

#include "cli/Console.h"

// quorvel-cli history [--json] [--last N] [FILE]: the runs recorded in FILE ("Quorvel.txt" in
// the current directory by default). argv[0] is "history". Returns the exit status: 0, 2 for
// a bad command line, 5 when the file cannot be read, 6 when the output is lost.
int runHistoryCommand(int argc, char* argv[], const Console& console);

std::string historyUsage();
