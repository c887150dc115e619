#pragma once

#include <string>

// A time in RFC 3339 in UTC, as the results carry it ("2026-12-24T12:14:08Z"), as a person reads
// it: "2026-12-24 12:14:08 UTC". Any other text is returned as it is.
std::string readableTimestamp(const std::string& timestamp);
