#pragma once

#include <string>

#include "cli/Console.h"

// quorvel-cli compare [--fail-if-slower PERCENT] A.json B.json: two results of `--json`
// side by side, B against A. argv[0] is "compare". Returns the exit status: 0, 2 for a bad
// command line, 4 when B is significantly slower than A by more than PERCENT on a score, 5
// when a file cannot be read or is not a result, 6 when the output is lost, 7 when
// --fail-if-slower is given and a side has too few runs for the U test.
int runCompareCommand(int argc, char* argv[], const Console& console);

std::string compareUsage();
