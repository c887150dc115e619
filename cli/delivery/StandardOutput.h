#pragma once

#include <string>

#include "cli/Console.h"

// Puts a format's text on the console's standard output and flushes it: for a person in the
// terminal's character set, forPrograms (JSON, metrics) in UTF-8 whatever that set is. False
// when standard output could not take it.
bool printOnStandardOutput(const Console& console, const std::string& text, bool forPrograms);
