#pragma once

#include <string>

#include "cli/formats/Format.h"
#include "result/Result.h"

// The result as one indented JSON object (see ResultJson.h) and a line end; text that is not
// valid UTF-8, such as a CPU model from a broken firmware, is replaced rather than refused.
std::string resultJson(const Result& result, const TextLayout& layout = {});
