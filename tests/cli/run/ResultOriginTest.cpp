/*
 * Checks that a moment in time becomes a UTC timestamp in whole seconds, and that a result takes
 * its host name from the options when they give one and from the system identity otherwise.
 */
#include "cli/run/ResultOrigin.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(ResultOrigin, Rfc3339InUtc) {
    EXPECT_EQ(utcTimestamp(system_clock::time_point{}), "1970-01-01T00:00:00Z");
    // 2026-12-22 05:40:12.750 UTC: the fraction is dropped, not rounded up.
    EXPECT_EQ(utcTimestamp(system_clock::time_point{milliseconds(1797918012750)}),
              "2026-12-22T05:40:12Z");
}

TEST(ResultOrigin, HostNameGivenOnTheCommandLineWins) {
    const HostIdentity system{"vm", "42daeebb5b8445189ad4969fbb8c3dde", "6.1.0", "Debian"};
    CliOptions options;
    Result result;
    setResultOrigin(result, options, system_clock::time_point{}, system);
    EXPECT_EQ(result.host->hostname, "vm");
    EXPECT_EQ(result.timestamp, "1970-01-01T00:00:00Z");

    options.hostName = "web-01";
    // The same result is filled a second time, so the new name has to replace "vm", while the id
    // and the system's name still come from the identity.
    setResultOrigin(result, options, system_clock::time_point{}, system);
    EXPECT_EQ(result.host->hostname, "web-01");
    EXPECT_EQ(result.host->id, system.id);
    EXPECT_EQ(result.host->os, "Debian");
}

}  // namespace
