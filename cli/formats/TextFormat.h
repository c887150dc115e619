#pragma once

#include <string>

#include "cli/formats/Format.h"
#include "result/Result.h"

// The report for a reader: the scores under the main window's captions beside the reference
// processor's and their ratio; after several runs the medians, and each score's spread; then,
// unless layout.warnings is false, a line for each condition that may have distorted the
// scores. Its lines fit a terminal of layout.columns characters without reaching the last: the
// tables' captions and the other texts wrap between words.
std::string resultText(const Result& result, const TextLayout& layout);
