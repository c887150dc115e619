#pragma once

#include <ostream>

#include "result/Result.h"

// The report for a reader: the scores under the main window's captions beside the reference
// processor's and their ratio; after several runs the medians, and each score's spread; then,
// unless withWarnings is false, a line for each condition that may have distorted the scores.
void printText(std::ostream& out, const Result& result, bool withWarnings = true);
