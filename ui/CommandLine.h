#pragma once

#include <string>
#include <vector>

// The desktop program's command line. The window itself takes no arguments; the program answers
// --help and --version without opening one, as a desktop program on Linux is expected to.

enum class CommandLineAction { OpenWindow, ShowHelp, ShowVersion, BadCommandLine };

struct CommandLine {
    CommandLineAction action = CommandLineAction::OpenWindow;
    std::string error;  // with BadCommandLine: one line, in Russian
};

// The exit statuses of quorvel.
enum ExitStatus : int {
    kExitNormally = 0,
    kExitNoDisplay = 1,  // scripts/run starts the console program on this status alone
    kExitBadCommandLine = 2,
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();

// A user's argument as it is quoted back: at most 60 characters, so that a pasted page does not
// flood the terminal.
std::string quotedArgument(const std::string& argument);
