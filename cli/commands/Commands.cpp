/*
 * Picks the command named by argv[1] and runs it, or returns nothing when that names none of them.
 */
#include "cli/commands/Commands.h"

#include <string_view>

#include "cli/commands/CompareCommand.h"
#include "cli/commands/HistoryCommand.h"
#include "cli/commands/ReportCommand.h"
#include "cli/terminal/Terminal.h"

std::optional<int> runCommand(int argc, char* argv[], const Console& console) {
    if (argc < 2) return std::nullopt;
    const std::string_view command = argv[1];
    // Dropping the program's name makes the command argv[0], where its option reading expects it.
    if (command == "history")
        return runHistoryCommand(argc - 1, argv + 1, console, {console.columns, outputHasBlocks()});
    if (command == "compare") return runCompareCommand(argc - 1, argv + 1, console);
    if (command == "report") return runReportCommand(argc - 1, argv + 1, console, console.columns);
    return std::nullopt;
}
