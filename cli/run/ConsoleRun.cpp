#include "cli/run/ConsoleRun.h"

#include "cli/ExitStatus.h"
#include "cli/run/FinishedRun.h"
#include "cli/run/TerminalWindow.h"
#include "cli/terminal/Progress.h"
#include "cli/terminal/StopSignals.h"
#include "host/ProbingEngine.h"
#include "log/RecordFile.h"
#include "result/Warnings.h"

namespace {

// A record is appended whole or not at all: a stop signal noted before it keeps it out, one
// that arrives while it is written waits until it is done.
class StoppableLog : public RunLog {
public:
    explicit StoppableLog(RunLog& log) : log_(log) {}
    void append(const std::string& integerScore, const std::string& doubleScore,
                const std::string& real48Score) override {
        // Signals are held before the check, so none can slip in between the check and the append.
        const StopSignalsHeld held;
        stopIfAsked();
        log_.append(integerScore, doubleScore, real48Score);
    }

private:
    RunLog& log_;
};

// Whether --clean counts the run just added: not where a warning says that something disturbed
// it. Its warnings stay in the result, as the reason it was set aside.
bool markCounted(SingleRun& run) {
    run.counted = distortingWarnings(run.warnings).empty();
    return *run.counted;
}

}  // namespace

int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
                        const Console& console) {
    Progress progress(console.err, console.errIsTerminal);
    RecordFile resultsFile;
    NoLog noLog;
    StoppableLog log(options.log ? static_cast<RunLog&>(resultsFile) : noLog);
    ProbingEngine probing(engine, probe);
    TerminalWindow window(probing, log, progress);
    const RecordFile* records = options.log ? &resultsFile : nullptr;
    Result result = newResult(options, probe, records);

    // --clean makes runs until enough of them are clean, within its bound; --repeat as many as
    // it says.
    const bool clean = options.clean > 0;
    const unsigned most = clean ? options.clean * kCleanBound : options.repeat;
    if (clean) result.cleanWanted = static_cast<int>(options.clean);
    unsigned cleanRuns = 0;

    return endOnFailure(options, result, console, "прогон не закончен и не записан", [&] {
        int stoppedBy = 0;
        try {
            for (unsigned number = 1; number <= most && !(clean && cleanRuns == options.clean);
                 ++number) {
                stopIfAsked();
                probe.start();
                if (number == 1)
                    window.start();
                else
                    window.repeat();
                progress.accepted(window.k(), window.acceptedSeconds(), number, most);
                addAcceptedRun(result, window, probe, records, console);
                if (clean) cleanRuns += markCounted(result.runs.back()) ? 1 : 0;
            }
            stopIfAsked();
        } catch (const StopRequested& stop) {
            if (result.runs.empty()) throw;
            stoppedBy = stop.signal();
        }

        if (firstRunSlow(countedRuns(result))) mergeWarnings(result.warnings, {warning::kWarmUp});
        if (stoppedBy != 0) {
            console.err << "quorvel-cli: остановлено сигналом " << signalName(stoppedBy)
                        << " после " << result.runs.size() << " из " << most
                        << " прогонов; итог законченных\n";
            return deliverFinished(options, result, console, exitStatusForSignal(stoppedBy));
        }
        if (clean && cleanRuns < options.clean) {
            // Never silently fewer: the clean runs there are make the summary, and the status
            // says that they are short of those asked for.
            console.err << "quorvel-cli: --clean " << options.clean << ": за " << most
                        << " прогонов чистых только " << cleanRuns << "; итог по ним\n";
            return deliverFinished(options, result, console, kExitTooFewClean);
        }
        return deliverFinished(options, result, console, kExitFinished);
    });
}
