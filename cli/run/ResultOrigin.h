#pragma once

#include <chrono>
#include <string>

#include "cli/Options.h"
#include "host/HostIdentity.h"
#include "result/Result.h"

// What makes a result describe itself: when it was measured and on which machine, so that
// results collected from many machines can be told apart. --host-name replaces the system's
// host name (an inventory's name for the machine, say).
void setResultOrigin(Result& result, const CliOptions& options,
                     std::chrono::system_clock::time_point start, const HostIdentity& host);

// RFC 3339 in UTC to the second: "2026-12-22T05:40:12Z".
std::string utcTimestamp(std::chrono::system_clock::time_point time);
