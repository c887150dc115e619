#pragma once

#include <functional>
#include <optional>
#include <string>

#include <getopt.h>

#include "cli/Console.h"

// Reads the options of a command beside the run ("history", "compare", "report") with
// getopt_long, argv[0] being the command's name. take gets each option's id and value and
// returns an error, "" to stop reading with a good command line (as --help may), or nothing to
// read on. A missing value and an unknown option are errors of their own. Returns the error,
// empty when the options are good; optind is then the first argument that is no option.
using TakeOption = std::function<std::optional<std::string>(int id, const char* value)>;
std::string readCommandOptions(int argc, char* argv[], const option* longOptions,
                               const TakeOption& take);

// Where a command's options end it before its work: a bad command line (error not empty) puts
// "quorvel-cli COMMAND: error" and the line that points to its --help on err and ends with
// kExitBadCommandLine; help puts the usage on out and ends with kExitFinished. Nothing when the
// command goes on.
std::optional<int> endBeforeWork(const Console& console, std::string_view command,
                                 const std::string& error, bool help, const std::string& usage);
