/*
 * Holds the table of commands and picks one from it by name. The same table serves the help,
 * through commands(), and the dispatch in runCommand, so the two cannot name different commands.
 */
#include "cli/commands/Commands.h"

#include "cli/commands/CompareCommand.h"
#include "cli/commands/HistoryCommand.h"
#include "cli/commands/ReportCommand.h"

namespace {

constexpr Command kCommands[] = {
    {"history", runHistoryCommand, "[--json] [--last N] [ФАЙЛ]",
     "прогоны из Quorvel.txt: оценки, полосы и изменение от первого\n"
     "к последнему; повреждённые записи пропускаются с номером строки"},
    {"compare", runCompareCommand, "[--fail-if-slower ПРОЦЕНТ] A.json B.json",
     "два результата --json: медианы, B/A и вывод «B быстрее»,\n"
     "«B медленнее» или «нет значимой разницы» (U-критерий\n"
     "Манна — Уитни, 5 %, от 5 прогонов с каждой стороны)"},
    {"report", runReportCommand, "[--json] ФАЙЛ...",
     "результаты многих машин (--json, --output) одной таблицей: по\n"
     "строке на узел, доля от медианы парка, отстающие отмечены"},
};

}  // namespace

std::span<const Command> commands() {
    return kCommands;
}

// Only a whole name matches. For "quorvel-cli compare A B" argc is 4, and the command is run with
// argc 3 and argv[0] "compare".
std::optional<int> runCommand(int argc, char* argv[], const Console& console) {
    // Without an argument there is no argv[1] to compare with a name.
    if (argc < 2) return std::nullopt;
    for (const Command& command : kCommands)
        if (argv[1] == command.name) return command.run(argc - 1, argv + 1, console);
    return std::nullopt;
}
