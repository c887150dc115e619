#pragma once

#include <ostream>

#include "result/Result.h"

// The result as one indented JSON object (see ResultJson.h) and a line end; text that is not
// valid UTF-8, such as a CPU model from a broken firmware, is replaced rather than refused.
void printJson(std::ostream& out, const Result& result);
