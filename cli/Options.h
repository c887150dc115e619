#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct CliOptions {
    std::size_t reference = 0;  // index into kReferenceProcessors
    bool json = false;
    bool log = true;
    unsigned repeat = 1;  // accepted runs, at least one
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    CliOptions options;
    std::string error;  // one line naming what is wrong; empty when the command line is good
    bool ok() const { return error.empty(); }
};

// Reads the command line with getopt_long, which may reorder argv.
ParsedOptions parseOptions(int argc, char* argv[]);

// A reference processor by its index, "0" to "3", or by its exact name.
std::optional<std::size_t> findReference(std::string_view text);

std::string usage();
