/*
 * Measures options.repeat runs one after another, then prints a single report of them. One
 * TerminalWindow serves the whole series, so its results are read after each start() and before
 * the next. A record that cannot be written costs only a warning, while a FloatingPointError ends
 * the series with status 1 and no report.
 */
#include "ConsoleRun.h"

#include <filesystem>

#include "FloatingPointError.h"
#include "JsonReport.h"
#include "Progress.h"
#include "ResultsFile.h"
#include "TerminalWindow.h"
#include "TextReport.h"

namespace {

class NoLog : public RunLog {
public:
    void append(const std::string&, const std::string&, const std::string&) override {}
};

std::string absoluteResultsPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(kResultsFileName, error);
    // The error_code overload does not throw when the current directory cannot be resolved; the
    // bare file name then has to do.
    return error ? kResultsFileName : path.string();
}

}  // namespace

int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, const Console& console) {
    Progress progress(console.err, console.errIsTerminal);
    ResultsFile resultsFile;
    NoLog noLog;
    // The cast gives both branches the type RunLog; ResultsFile and NoLog alone have no common
    // type for ?:.
    RunLog& log = options.log ? static_cast<RunLog&>(resultsFile) : noLog;
    TerminalWindow window(engine, log, progress);

    Report report{readCpuInfo(), kReferenceProcessors[options.reference], {}, std::nullopt};
    if (options.log) report.logPath = absoluteResultsPath();

    try {
        for (unsigned number = 1; number <= options.repeat; ++number) {
            window.start();
            // The order integer, double, real48 matters: the JSON report pairs scores with their
            // names by index.
            RunResult run{window.k(),
                          window.acceptedSeconds(),
                          {window.barLength(Series::Integer), window.barLength(Series::Double),
                           window.barLength(Series::Real48)},
                          std::nullopt};
            progress.accepted(run.k, run.seconds, number, options.repeat);
            if (options.log) {
                run.log = resultsFile.lastStatus();
                if (!run.log->written())
                    console.err << "quorvel-cli: предупреждение: запись не добавлена в "
                                << *report.logPath << ": " << run.log->message() << '\n';
            }
            report.runs.push_back(run);
        }
    } catch (const FloatingPointError& error) {
        console.err << "quorvel-cli: " << error.what() << '\n';
        return 1;
    }

    // A path may hold bytes that are not UTF-8; the replace handler writes U+FFFD for them, where
    // the default one would make dump() throw.
    if (options.json)
        console.out << jsonReport(report).dump(2, ' ', false,
                                               nlohmann::ordered_json::error_handler_t::replace)
                    << '\n';
    else
        printReport(console.out, report);
    console.out.flush();
    if (!console.out) {
        console.err << "quorvel-cli: не удалось вывести результат\n";
        return 1;
    }
    return 0;
}
