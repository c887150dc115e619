#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <getopt.h>

#include "cli/CommandLineCheck.h"
#include "cli/Console.h"

// What a command makes of one of its options.
struct OptionTaken {
    enum class Next {
        ReadOn,  // to the next option
        Stop,    // the command line is good and no more of it is read (--help)
        Bad,     // the command line is bad, as error says
    };
    Next next = Next::ReadOn;
    std::string error{};  // with Bad: the one line that says what is wrong

    static OptionTaken readOn() { return {}; }
    static OptionTaken stop() { return {Next::Stop}; }
    static OptionTaken bad(std::string error) { return {Next::Bad, std::move(error)}; }
};

// Reads the options of a command beside the run ("history", "compare", "report") with
// getopt_long, argv[0] being the command's name. take gets each option's id and value. A
// missing value and an unknown option are errors of their own. Returns what the options as a
// whole make: ReadOn when every one was good, optind then being the first argument that is no
// option; Stop where take stopped; Bad with the error.
using TakeOption = std::function<OptionTaken(int id, const char* value)>;
OptionTaken readCommandOptions(int argc, char* argv[], const option* longOptions,
                               const TakeOption& take);

// Where a command's options end it before its work: a bad command line puts
// "quorvel-cli COMMAND: error" and the line that points to its --help on err and ends with
// kExitBadCommandLine; help puts the usage on out and ends with kExitFinished. Nothing when the
// command goes on.
std::optional<int> endBeforeWork(const Console& console, std::string_view command,
                                 const CommandLineCheck& line, bool help, const std::string& usage);
