#pragma once

#include <ostream>

#include "result/Result.h"

// The text reports of --each-cpu and --threads, which replace the single run's.
void printPerCpuText(std::ostream& out, const Result& result);
void printThreadsText(std::ostream& out, const Result& result);
