#include "cli/run/ConsoleRun.h"

#include <csignal>
#include <filesystem>

#include "bench/FloatingPointError.h"
#include "bench/KernelCheck.h"
#include "bench/ReferenceProcessors.h"
#include "cli/ExitStatus.h"
#include "cli/delivery/Delivery.h"
#include "cli/formats/JsonFormat.h"
#include "cli/run/ResultStamp.h"
#include "cli/run/TerminalWindow.h"
#include "cli/terminal/Progress.h"
#include "cli/terminal/StopSignals.h"
#include "host/ProbingEngine.h"
#include "log/ResultsFile.h"
#include "result/Warnings.h"

namespace {

// A record is appended whole or not at all: a stop signal noted before it keeps it out, one
// that arrives while it is written waits until it is done.
class StoppableLog : public RunLog {
public:
    explicit StoppableLog(RunLog& log) : log_(log) {}
    void append(const std::string& integerScore, const std::string& doubleScore,
                const std::string& real48Score) override {
        const StopSignalsHeld held;
        stopIfAsked();
        log_.append(integerScore, doubleScore, real48Score);
    }

private:
    RunLog& log_;
};

std::string absoluteResultsPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(kResultsFileName, error);
    return error ? kResultsFileName : path.string();
}

}  // namespace

void reportMiscount(const KernelMiscount& error, const CliOptions& options, Result& result,
                    const Console& console) {
    console.err << "quorvel-cli: " << error.what() << '\n';
    if (options.format != OutputFormat::Json) return;
    // The runs that came before stand, and are in the file; the result as a whole does not.
    result.valid = false;
    result.miscount =
        Miscount{kKernelKeys[static_cast<std::size_t>(error.kernel())], error.k(),
                 static_cast<double>(error.expected()), static_cast<double>(error.counted())};
    printJsonReport(console.out, result);
    console.out.flush();
}

int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
                        const Console& console) {
    Progress progress(console.err, console.errIsTerminal);
    ResultsFile resultsFile;
    NoLog noLog;
    StoppableLog log(options.log ? static_cast<RunLog&>(resultsFile) : noLog);
    ProbingEngine probing(engine, probe);
    TerminalWindow window(probing, log, progress);

    Result result;
    result.version = QUORVEL_VERSION;
    result.cpu = probe.readCpu();
    const ReferenceProcessor& reference = kReferenceProcessors[options.reference];
    result.reference = {std::string(reference.name), reference.scores()};
    if (options.log) result.logPath = absoluteResultsPath();
    stampResult(result, options, std::chrono::system_clock::now(), readHostIdentity());

    int stoppedBy = 0;
    try {
        for (unsigned number = 1; number <= options.repeat; ++number) {
            stopIfAsked();
            probe.start();
            window.start();
            SingleRun run;
            run.k = window.k();
            run.elapsedSeconds = static_cast<double>(window.acceptedSeconds());
            run.scores = {window.barLength(Series::Integer), window.barLength(Series::Double),
                          window.barLength(Series::Real48)};
            progress.accepted(window.k(), window.acceptedSeconds(), number, options.repeat);
            if (options.log) {
                const AppendStatus& status = resultsFile.lastStatus();
                run.log = LogOutcome{status.written(), std::nullopt, std::nullopt};
                if (!status.written()) {
                    run.log->code = status.code();
                    run.log->error = status.message();
                    console.err << "quorvel-cli: предупреждение: запись не добавлена в "
                                << *result.logPath << ": " << status.message() << '\n';
                }
            }
            run.conditions = probe.conditions();
            run.warnings = warningsFor(result.cpu, *run.conditions);
            if (!result.conditions) result.conditions = run.conditions;
            mergeWarnings(result.warnings, run.warnings);
            result.runs.push_back(run);
        }
        stopIfAsked();
    } catch (const StopRequested& stop) {
        stoppedBy = stop.signal();
    } catch (const FloatingPointError& error) {
        console.err << "quorvel-cli: " << error.what() << '\n';
        return kExitFloatingPointError;
    } catch (const KernelMiscount& error) {
        reportMiscount(error, options, result, console);
        return kExitKernelMiscount;
    }

    if (firstRunSlow(result.runs)) mergeWarnings(result.warnings, {warning::kWarmUp});
    if (stoppedBy != 0) {
        console.err << "quorvel-cli: остановлено сигналом " << signalName(stoppedBy);
        if (result.runs.empty()) {
            console.err << ", прогон не закончен и не записан\n";
            return exitStatusForSignal(stoppedBy);
        }
        console.err << " после " << result.runs.size() << " из " << options.repeat
                    << " прогонов; итог законченных\n";
    }

    if (!deliverReport(options, result, console)) {
        console.err << "quorvel-cli: не удалось вывести результат\n";
        return kExitOutputLost;
    }
    return stoppedBy != 0 ? exitStatusForSignal(stoppedBy) : kExitFinished;
}
