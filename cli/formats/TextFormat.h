#pragma once

#include <cstddef>
#include <ostream>

#include "result/Result.h"

// The report for a reader: the scores under the main window's captions beside the reference
// processor's and their ratio; after several runs the medians, and each score's spread; then,
// unless withWarnings is false, a line for each condition that may have distorted the scores.
// Its lines fit a terminal of columns characters without reaching the last: the tables'
// captions and the other texts wrap between words.
void printText(std::ostream& out, const Result& result, std::size_t columns,
               bool withWarnings = true);
