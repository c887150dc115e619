#pragma once

#include <string>
#include <string_view>

#include "cli/formats/Format.h"
#include "result/Result.h"

// The report in Prometheus's text exposition format, version 0.0.4, which the Pushgateway and
// node_exporter's textfile collector read: every figure a gauge, named quorvel_..., without
// timestamps (the Pushgateway refuses samples that carry one). The scores and the run's
// figures are the medians of the runs, as in the other reports; the conditions are those of the
// first run, each number a gauge of its own, each warning a quorvel_warning{warning=...} 1.
std::string prometheusText(const Result& result, const TextLayout& layout = {});

// A label's value as the format quotes it: backslash, double quote and line feed escaped, and
// a byte that is no part of a well-formed UTF-8 character written as U+FFFD.
std::string prometheusLabelValue(std::string_view value);
