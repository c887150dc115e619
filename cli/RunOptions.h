#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/CommandLineCheck.h"
#include "cli/Options.h"

// The options of the run, one row each: getopt_long reads the command line by this table and
// the usage lists it; the manual page's OPTIONS and the table of docs/console.md list the same
// options, which a test holds them to. A new option is its row in RunOptions.cpp (and its field in
// CliOptions).

// What the options read so far have chosen: --json and --format may name one format again,
// never a second one.
struct OptionsRead {
    CliOptions options;
    std::optional<OutputFormat> format;
};

struct RunOption {
    const char* name;  // the long name, without "--"
    char letter = 0;   // the short form's letter, if it has one
    // What the usage calls its value; empty when it takes none.
    std::string_view value = {};
    // What the usage says of it, in lines of the usage; or, where another table makes the
    // text, the function that makes it.
    std::string_view help = {};
    std::string (*madeHelp)() = nullptr;
    // Takes the option's value (nullptr when it takes none) into read, or says why it is bad.
    CommandLineCheck (*take)(OptionsRead& read, const char* value) = nullptr;
};

// In the order that the usage lists them.
std::span<const RunOption> runOptions();
