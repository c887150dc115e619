/*
 * Makes the ordinary runs, once or repeated, and delivers their result. Each turn of the loop
 * starts the probe, lets the window drive the kernels through the probing engine and adds the
 * accepted run to the result. A stop request after at least one finished run still leads to a
 * report, with the signal's status; an earlier one is rethrown to endOnFailure.
 */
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

}  // namespace

int runConsoleBenchmark(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
                        const Console& console) {
    Progress progress(console.err, console.errIsTerminal);
    RecordFile resultsFile;
    NoLog noLog;
    // The wrapper keeps only a reference, so both possible logs are declared before it and outlive
    // it.
    StoppableLog log(options.log ? static_cast<RunLog&>(resultsFile) : noLog);
    ProbingEngine probing(engine, probe);
    TerminalWindow window(probing, log, progress);
    const RecordFile* records = options.log ? &resultsFile : nullptr;
    Result result = newResult(options, probe, records);

    return endOnFailure(options, result, console, "прогон не закончен и не записан", [&] {
        int stoppedBy = 0;
        try {
            for (unsigned number = 1; number <= options.repeat; ++number) {
                stopIfAsked();
                probe.start();
                if (number == 1)
                    window.start();
                else
                    window.repeat();
                progress.accepted(window.k(), window.acceptedSeconds(), number, options.repeat);
                addAcceptedRun(result, window, probe, records, console);
            }
            // Notices a signal that came too late for the check at the head of the loop, so the
            // exit status tells of it even after the last run.
            stopIfAsked();
        } catch (const StopRequested& stop) {
            if (result.runs.empty()) throw;
            stoppedBy = stop.signal();
        }

        // Waits until the loop is over, since the first run is judged against the later ones.
        if (firstRunSlow(result.runs)) mergeWarnings(result.warnings, {warning::kWarmUp});
        if (stoppedBy == 0) return deliverFinished(options, result, console, kExitFinished);
        console.err << "quorvel-cli: остановлено сигналом " << signalName(stoppedBy) << " после "
                    << result.runs.size() << " из " << options.repeat
                    << " прогонов; итог законченных\n";
        return deliverFinished(options, result, console, exitStatusForSignal(stoppedBy));
    });
}
