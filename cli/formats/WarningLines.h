#pragma once

#include <string>
#include <vector>

#include "result/Result.h"

// One Russian line for each condition that may have distorted the result's scores, in the
// order of result.warnings: what was found (the worst of the runs that had it) and the
// threshold it crossed. What they quote of the result's text is shownText.
std::vector<std::string> warningLines(const Result& result);
