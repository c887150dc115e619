/*
 * Gathers result files from many machines into one summary. Each file is read on its own and ends
 * up either among the results or among the skipped files, so a bad one does not stop the rest. The
 * results are then summarised as a fleet and passed, with the skipped files, to the text or JSON
 * formatter.
 */
#include "cli/commands/ReportCommand.h"

#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/commands/CommandOptions.h"
#include "cli/delivery/StandardOutput.h"
#include "cli/formats/FleetFormats.h"
#include "common/FileRead.h"
#include "result/Fleet.h"
#include "result/ResultJson.h"

namespace {

// As the long-only id, kJson lies above the range of a char and cannot clash with a short option.
enum ReportOption : int { kHelp = 'h', kJson = 256 };

constexpr option kLongOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

struct ReportOptions {
    std::vector<std::string> files;
    bool json = false;
    bool help = false;
};

// Collects the files in the order given and needs at least one, unless --help ended the reading
// first.
CommandLineCheck parse(int argc, char* argv[], ReportOptions& options) {
    const OptionTaken taken =
        readCommandOptions(argc, argv, kLongOptions, [&](int id, const char*) {
            if (id == kHelp) {
                options.help = true;
                return OptionTaken::stop();
            }
            // With help handled above, the id can only be kJson; a further option would need its
            // own test before this line.
            options.json = true;
            return OptionTaken::readOn();
        });
    if (taken.next == OptionTaken::Next::Bad) return CommandLineCheck::bad(taken.error);
    if (taken.next == OptionTaken::Next::Stop) return CommandLineCheck::good();  // --help
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    if (options.files.empty()) return CommandLineCheck::bad("нужен хотя бы один файл результата");
    return CommandLineCheck::good();
}

}  // namespace

std::string reportUsage() {
    return "Использование: quorvel-cli report [ПАРАМЕТРЫ] ФАЙЛ...\n"
           "Результаты многих машин (quorvel-cli --json или --output) в одной таблице: по строке\n"
           "на узел — имя, процессор, медианы трёх оценок и их доля от медианы парка, наибольший\n"
           "коэффициент вариации, предупреждения номерами (их названия под таблицей); строки\n"
           "по убыванию целочисленной оценки.\n"
           "Узел, отстающий больше чем на 10 % от медианы узлов с тем же процессором, отмечен *.\n"
           "Файлы, которые не результаты, названы и пропущены.\n"
           "\n"
           "  --json      то же одним объектом JSON\n"
           "  -h, --help  эта справка\n"
           "\n"
           "Код возврата: 0 — готово, 2 — неверная командная строка, 5 — среди файлов нет\n"
           "ни одного результата, 6 — вывод потерян.\n"
           "Управляющие символы прочитанного из файлов текста показаны как «?».\n";
}

int runReportCommand(int argc, char* argv[], const Console& console) {
    ReportOptions options;
    const CommandLineCheck line = parse(argc, argv, options);
    if (const auto status = endBeforeWork(console, "report", line, options.help, reportUsage()))
        return *status;

    std::vector<NamedResult> results;
    FleetFiles files;
    for (const std::string& file : options.files) {
        try {
            Result result = readValidResultFile(file);
            // A result without a host name is listed under its file's path. The name has to be
            // taken before the next line moves the result away.
            std::string name = result.host && result.host->hostname ? *result.host->hostname : file;
            results.push_back({std::move(name), std::move(result)});
        } catch (const ResultError& error) {
            // The failure is kept rather than printed, because the formatter needs it too; the
            // loop goes on with the next file.
            files.skipped.push_back({file, error.what()});
        }
    }
    // The skipped files are named on err with --json as well, and before the check below, so the
    // reasons are seen even when no result is left.
    for (const SkippedFile& s : files.skipped)
        console.err << fileLine("quorvel-cli report", s.file, s.reason) << "; пропущен\n";
    // Ends the command here so that summarizeFleet is never given an empty list.
    if (results.empty()) {
        console.err << "quorvel-cli report: среди указанных файлов нет ни одного результата\n";
        return kExitUnreadableFile;
    }

    files.fleet = summarizeFleet(results);
    // Counts the files that were read as results; the skipped ones are not in this number.
    files.results = results.size();
    const Format<FleetFiles> format = options.json ? fleetJson : fleetText;
    // The last argument says whether a program will read the text, which is the case for JSON.
    printOnStandardOutput(console, format(files, {console.columns, console.blocks}), options.json);
    return printedStatus(console, kExitFinished, "quorvel-cli report");
}
