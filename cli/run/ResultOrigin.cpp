/*
 * Stamps a result with its UTC start time and its host; the id, kernel and system come from the
 * host identity even when an option replaces the name.
 */
#include "cli/run/ResultOrigin.h"

#include <ctime>

void setResultOrigin(Result& result, const CliOptions& options,
                     std::chrono::system_clock::time_point start, const HostIdentity& host) {
    result.timestamp = utcTimestamp(start);
    result.host =
        Host{options.hostName ? options.hostName : host.hostname, host.id, host.kernel, host.os};
}

std::string utcTimestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The text takes 20 characters and a terminator, so 32 suffice.
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}
