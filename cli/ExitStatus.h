#pragma once

#include <string>
#include <string_view>

// The console's exit statuses. A warning (a record that could not be written, a condition
// that can distort the scores) never changes the status of a run that finished.
enum ExitStatus : int {
    kExitFinished = 0,
    kExitFloatingPointError = 1,
    kExitBadCommandLine = 2,
    kExitKernelMiscount = 3,      // a kernel did not do the work its score counts
    kExitSlower = 4,              // compare: slower than --fail-if-slower allows
    kExitUnreadableFile = 5,      // a file to be read could not be read or is not what it should be
    kExitOutputLost = 6,          // standard output could not be written
    kExitUncheckable = 7,         // compare: too few runs to check --fail-if-slower
    kExitThreadsUnavailable = 8,  // --threads: the system would not start every thread
    kExitTooFewClean = 9,         // --clean N: fewer than N clean runs within the bound
    kExitInterrupted = 128,       // plus the signal's number: 130 SIGINT, 143 SIGTERM
};

// What each status means, as --help lists them; the manual page's EXIT STATUS and the table of
// docs/console.md list the same statuses, which a test holds them to. A new status is an
// enumerator above and its row here.
struct ExitStatusMeaning {
    ExitStatus status;
    std::string_view meaning;
    std::string_view listed = {};  // how the lists name it, where that is not its number
};

inline constexpr ExitStatusMeaning kExitStatusMeanings[] = {
    {kExitFinished, "готово (предупреждения допускаются)"},
    {kExitFloatingPointError, "ошибка вычислений с плавающей точкой"},
    {kExitBadCommandLine, "неверная командная строка"},
    {kExitKernelMiscount, "тест не выполнил заданную работу, результата нет"},
    {kExitSlower, "compare: замедление больше, чем допускает --fail-if-slower"},
    {kExitUnreadableFile, "файл, который нужно прочитать, не читается или не тот"},
    {kExitOutputLost, "стандартный вывод потерян или --output не обычный файл"},
    {kExitUncheckable, "compare: --fail-if-slower не проверить, мало прогонов"},
    {kExitThreadsUnavailable, "--threads: система не дала запустить все потоки, оценок нет"},
    {kExitTooFewClean, "--clean: за 3 × N прогонов чистых меньше N, итог по тем, что есть"},
    {kExitInterrupted, "прервано сигналом SIGINT или SIGTERM", "130, 143"},
};

// The status as the lists name it: "2", or "130, 143".
inline std::string listedStatus(const ExitStatusMeaning& row) {
    return row.listed.empty() ? std::to_string(int{row.status}) : std::string(row.listed);
}
