#pragma once

#include <ostream>

#include "result/Result.h"

// The text reports of --each-cpu and --threads, which replace the single run's.
void printPerCpuReport(std::ostream& out, const Result& result);
void printThreadsReport(std::ostream& out, const Result& result);
