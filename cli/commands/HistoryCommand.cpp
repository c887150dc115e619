/*
 * Shows the runs recorded in a results file, as text or as JSON. The options choose the file, how
 * many of the last runs to read and the format; the records and the skipped entries then travel
 * together in one HistoryFile to the chosen formatter. Messages go to err, apart from the history
 * itself.
 */
#include "cli/commands/HistoryCommand.h"

#include <string_view>

#include "cli/ExitStatus.h"
#include "cli/commands/CommandOptions.h"
#include "cli/delivery/StandardOutput.h"
#include "cli/formats/HistoryFormats.h"
#include "common/ParseNumber.h"
#include "common/PrintableText.h"
#include "common/Quoted.h"
#include "log/RecordFile.h"

namespace {

// The long-only options count up from 256, clear of the letters and of getopt_long's own ':' and
// '?'.
enum HistoryOption : int { kHelp = 'h', kJson = 256, kLast };

constexpr option kLongOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"last", required_argument, nullptr, kLast},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

struct HistoryOptions {
    std::string path = kResultsFileName;
    bool json = false;
    std::size_t last = 0;  // 0: every run
    bool help = false;
};

// Zero is refused because HistoryOptions::last uses it for "no limit"; "--last 0" would otherwise
// show the whole file.
std::optional<std::size_t> positive(std::string_view text) {
    const auto value = parseNumber<std::size_t>(text);
    if (!value || *value == 0) return std::nullopt;
    return value;
}

// Help does not stop the reading here, so a mistake after it is still reported: "--help --last 0"
// ends as a bad command line.
CommandLineCheck parse(int argc, char* argv[], HistoryOptions& options) {
    const OptionTaken taken =
        readCommandOptions(argc, argv, kLongOptions, [&](int id, const char* value) {
            if (id == kJson) {
                options.json = true;
            } else if (id == kHelp) {
                // Past this branch the id can only be kLast, so value is its required argument. A
                // new option needs a branch before that one.
                options.help = true;
            } else if (const auto count = positive(value)) {
                options.last = *count;
            } else {
                return OptionTaken::bad("--last: нужно целое положительное число, а не " +
                                        quotedArgument(value));
            }
            return OptionTaken::readOn();
        });
    if (taken.next == OptionTaken::Next::Bad) return CommandLineCheck::bad(taken.error);
    // Stepping optind past the file lets the next check see a surplus: with "history a b" the path
    // becomes a and the error names b.
    if (optind < argc) options.path = argv[optind++];
    if (optind < argc)
        return CommandLineCheck::bad("лишний аргумент " + quotedArgument(argv[optind]));
    return CommandLineCheck::good();
}

}  // namespace

std::string historyUsage() {
    return "Использование: quorvel-cli history [ПАРАМЕТРЫ] [ФАЙЛ]\n"
           "Прогоны, записанные в ФАЙЛ (по умолчанию Quorvel.txt в текущем каталоге), от\n"
           "первого к последнему: дата, время, три оценки, полоса каждой оценки и изменение\n"
           "от первого прогона к последнему. Повреждённые и чужие записи пропускаются с\n"
           "номером строки.\n"
           "\n"
           "  --json      прогоны и пропущенные записи одним объектом JSON\n"
           "  --last N    только N последних прогонов\n"
           "  -h, --help  эта справка\n"
           "\n"
           "Код возврата: 0 — готово, 2 — неверная командная строка, 5 — файл не прочитать,\n"
           "6 — вывод потерян.\n"
           "Управляющие символы прочитанного из файлов текста показаны как «?».\n";
}

int runHistoryCommand(int argc, char* argv[], const Console& console) {
    HistoryOptions options;
    const CommandLineCheck line = parse(argc, argv, options);
    if (const auto status = endBeforeWork(console, "history", line, options.help, historyUsage()))
        return *status;

    HistoryFile file{options.path, {}};
    try {
        // The count decides which reader is called; both are given the stamp patterns from the
        // environment and report failure with the same exception.
        file.history =
            options.last > 0
                ? readLastRecords(options.path, options.last, StampPatterns::fromEnvironment())
                : readRecords(options.path, StampPatterns::fromEnvironment());
    } catch (const RecordReadError& error) {
        console.err << "quorvel-cli history: " << printableText(error.what()) << '\n';
        return kExitUnreadableFile;
    }

    // Skipped records are listed on err for the text form only; for JSON they are left to the
    // formatter, which gets them within file.
    if (!options.json)
        for (const SkippedRecord& skipped : file.history.skipped)
            console.err << "quorvel-cli history: строка " << skipped.line
                        << " пропущена: " << reasonText(skipped.reason) << '\n';
    // Both formatters fit one function type, so layout, printing and exit status are shared below.
    const Format<HistoryFile> format = options.json ? historyJson : historyText;
    printOnStandardOutput(console, format(file, {console.columns, console.blocks}), options.json);
    return printedStatus(console, kExitFinished, "quorvel-cli history");
}
