#pragma once

#include <string>
#include <vector>

// The desktop program's command line. The window itself takes no arguments; the program answers
// --help and --version without opening one, as a desktop program on Linux is expected to, and
// draws a result's chart into a picture with --chart RESULT.json OUT.png|OUT.svg.

enum class CommandLineAction { OpenWindow, ShowHelp, ShowVersion, DrawChart, BadCommandLine };

struct CommandLine {
    CommandLineAction action = CommandLineAction::OpenWindow;
    std::string error;                        // with BadCommandLine: one line, in Russian
    std::string resultPath{}, picturePath{};  // with DrawChart
};

// The exit statuses of quorvel, named apart from the console's (cli/ExitStatus.h).
enum DesktopExitStatus : int {
    kExitNormally = 0,
    kExitNoDisplay = 1,  // scripts/run starts the console program on this status alone
    kExitBadDesktopCommandLine = 2,
    kExitUnreadable = 5,  // --chart: the result cannot be read, or the picture not written
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();
