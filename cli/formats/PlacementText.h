#pragma once

#include <cstddef>
#include <ostream>

#include "result/Result.h"

// The text reports of --each-cpu and --threads, which replace the single run's; the lines below
// their tables wrap between words at lineWidth characters.
void printPerCpuText(std::ostream& out, const Result& result, std::size_t lineWidth);
void printThreadsText(std::ostream& out, const Result& result, std::size_t lineWidth);
