/*
 * Reads the command line of a single command and settles whether the command has to end before its
 * work. readCommandOptions hands each recognised option to the caller's take and stops at the
 * first result other than ReadOn; endBeforeWork then turns the outcome into text and an exit
 * status.
 */
#include "cli/commands/CommandOptions.h"

#include "cli/ExitStatus.h"
#include "common/BadCommandLine.h"
#include "common/Quoted.h"

OptionTaken readCommandOptions(int argc, char* argv[], const option* longOptions,
                               const TakeOption& take) {
    // Silences getopt_long's own messages, since errors go back to the caller as text.
    opterr = 0;
    optind = 0;  // getopt_long starts afresh, also after the run's own options were read
    for (;;) {
        // The leading ':' makes getopt_long tell a missing value from an unknown option.
        const int id = getopt_long(argc, argv, ":h", longOptions, nullptr);
        if (id == -1) return OptionTaken::readOn();
        const std::string argument = argv[optind - 1];
        if (id == ':')
            return OptionTaken::bad("параметру " + quotedArgument(argument) + " нужно значение");
        if (id == '?') return OptionTaken::bad("неизвестный параметр " + quotedArgument(argument));
        if (OptionTaken taken = take(id, optarg); taken.next != OptionTaken::Next::ReadOn)
            return taken;
    }
}

std::optional<int> endBeforeWork(const Console& console, std::string_view command,
                                 const CommandLineCheck& line, bool help,
                                 const std::string& usage) {
    // The error is looked at before help, so a line with both ends as a bad command line.
    if (!line.isGood()) {
        console.err << badCommandLineText("quorvel-cli " + std::string(command), line.error());
        return kExitBadCommandLine;
    }
    if (help) {
        console.out << usage;
        return kExitFinished;
    }
    return std::nullopt;
}
