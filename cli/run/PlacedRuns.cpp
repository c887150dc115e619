/*
 * Measures on chosen CPUs, either one after another or with a thread on each at once. placeProcess
 * must come first: it refuses options that the working CPUs cannot meet, and the later code relies
 * on that. Both modes then set up a PlacedRun, make calibrated single runs through makeRun and
 * fill its result. Their loops run inside endOnFailure, so exceptions become exit statuses there,
 * while a stop signal that comes after something was finished still leads to a report.
 */
#include "cli/run/PlacedRuns.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <unistd.h>

#include "bench/Affinity.h"
#include "bench/ParallelRun.h"
#include "bench/Score.h"
#include "cli/ExitStatus.h"
#include "cli/delivery/Delivery.h"
#include "cli/run/FinishedRun.h"
#include "cli/run/TerminalWindow.h"
#include "cli/terminal/Progress.h"
#include "cli/terminal/StopSignals.h"
#include "common/SystemMessage.h"
#include "host/ProbingEngine.h"
#include "result/Warnings.h"

namespace {

// One calibrated run with the conditions read around its kernels, added to the result.
const SingleRun& makeRun(TerminalWindow& window, ConditionsProbe& probe, Progress& progress,
                         Result& result, const Console& console) {
    // The order matters: the probe starts afresh before the kernels run, and addAcceptedRun reads
    // the probe and the window after they have finished.
    probe.start();
    // start rather than repeat, so that k is found anew for each CPU and may differ between them.
    window.start();
    progress.accepted(window.k(), window.acceptedSeconds(), 1, 1);
    // With no records the run's log entry stays empty.
    return addAcceptedRun(result, window, probe, nullptr, console);
}

void sayNoRecord(const Console& console, const char* option) {
    console.err << "quorvel-cli: " << option
                << " не добавляет записей в Quorvel.txt: файл хранит одиночные прогоны\n";
}

// What a run on chosen CPUs has around it: no record, the progress on standard error, the
// conditions read around each kernel, and the result it fills.
struct PlacedRun {
    PlacedRun(const char* option, const CliOptions& options, RunEngine& engine,
              ConditionsProbe& probe, const Console& console)
        : progress(console.err, console.errIsTerminal),
          probing(engine, probe),
          window(probing, noLog, progress),
          result(newResult(options, probe, nullptr)) {
        sayNoRecord(console, option);
    }

    // Members are built in the order declared here, whatever the initializer list says. window is
    // made from progress, noLog and probing, so it must stay below them.
    Progress progress;
    NoLog noLog;
    ProbingEngine probing;
    TerminalWindow window;
    Result result;
};

// A CPU that was working when the options were checked may have gone since, so a failure is
// expected here and is left to the caller to turn into a status.
bool pinOrSay(int cpu, const Console& console) {
    if (pinToCpu(cpu)) return true;
    console.err << "quorvel-cli: ЦП " << cpu << " недоступен: " << systemMessage(errno) << '\n';
    return false;
}

std::optional<std::int64_t> kernelScore(const ParallelRun::Thread& thread, std::size_t kernel) {
    // finished counts the kernels done, from the first on: with 2, kernels 0 and 1 have a score
    // and kernel 2 has none.
    if (static_cast<std::size_t>(thread.finished) <= kernel) return std::nullopt;
    const KernelResult& r = thread.kernels[kernel];
    return score(-r.x, rtime_u(r.t1, r.t2));
}

// Serves both a complete set of threads and one cut short, where some scores are empty.
ThreadsRun threadsRun(const std::vector<ParallelRun::Thread>& threads, int k, const Scores& single,
                      bool interrupted) {
    ThreadsRun run;
    run.count = static_cast<int>(threads.size());
    run.k = k;
    run.single = single;
    run.interrupted = interrupted;
    for (const ParallelRun::Thread& thread : threads) {
        ThreadScores scores{thread.cpu, {}, {}};
        for (std::size_t i = 0; i < scores.scores.size(); ++i) {
            scores.scores[i] = kernelScore(thread, i);
            // The lowest share among the thread's finished kernels is kept: 0.99, 0.80 and 0.95
            // give 0.80, but 0.99 if only the first had finished. Without any share it stays
            // empty.
            const std::optional<double> share = thread.cpuTimeShares[i];
            if (scores.scores[i] && share &&
                (!scores.cpuTimeShare || *share < *scores.cpuTimeShare))
                scores.cpuTimeShare = share;
        }
        run.perThread.push_back(scores);
    }
    // Comes last, as the summary is made from the threads added above.
    summarizeThreads(run);
    return run;
}

}  // namespace

// The first check that fails gives the message. Nothing is pinned here.
CommandLineCheck placementError(const CliOptions& options, const std::vector<int>& cpus) {
    if (options.cpu && std::find(cpus.begin(), cpus.end(), *options.cpu) == cpus.end())
        return CommandLineCheck::bad("--cpu: нет логического ЦП " + std::to_string(*options.cpu) +
                                     " среди работающих (" + std::to_string(cpus.size()) + ")");
    // kAllCpus is a marker rather than a count, so it is kept out of the comparison. With 8
    // working CPUs, 8 threads pass and 9 are refused.
    if (options.threads && *options.threads != kAllCpus && *options.threads > cpus.size())
        return CommandLineCheck::bad("--threads: " + std::to_string(*options.threads) +
                                     " потоков больше, чем работающих ЦП (" +
                                     std::to_string(cpus.size()) + ")");
    // A positive thread count was already refused above when the list is empty, so this is for
    // kAllCpus and --each-cpu. runThreads takes cpus.front() without a test of its own and depends
    // on it.
    if ((options.threads || options.eachCpu) && cpus.empty())
        return CommandLineCheck::bad("не удалось узнать, какие ЦП работают");
    return CommandLineCheck::good();
}

// Pins only for --cpu; the other two modes pin later, as they go.
CommandLineCheck placeProcess(const CliOptions& options, const std::vector<int>& cpus) {
    if (CommandLineCheck check = placementError(options, cpus); !check.isGood()) return check;
    if (options.cpu && !pinToCpu(*options.cpu))
        return CommandLineCheck::bad("--cpu: ЦП " + std::to_string(*options.cpu) +
                                     " недоступен: " + systemMessage(errno));
    return CommandLineCheck::good();
}

std::vector<int> threadCpus(const CliOptions& options, const std::vector<int>& cpus) {
    // A count that reaches the size returns the whole list, so the iterator below stays inside it.
    if (!options.threads || *options.threads == kAllCpus || *options.threads >= cpus.size())
        return cpus;
    // Takes the front of the list, so its order decides which CPUs are used: 2 threads on {0, 2,
    // 1, 3} get 0 and 2.
    return {cpus.begin(), cpus.begin() + *options.threads};
}

int runEachCpu(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
               const Console& console, const std::vector<int>& cpus) {
    PlacedRun placed("--each-cpu", options, engine, probe, console);
    Progress& progress = placed.progress;
    TerminalWindow& window = placed.window;
    Result& result = placed.result;
    return endOnFailure(options, result, console, "прогон не закончен", [&]() -> int {
        std::vector<CpuRun> perCpu;
        int stoppedBy = 0;
        for (std::size_t i = 0; i < cpus.size() && stoppedBy == 0; ++i) {
            if (!pinOrSay(cpus[i], console)) return kExitBadCommandLine;
            console.err << "ЦП " << cpus[i] << " (" << i + 1 << " из " << cpus.size() << ")\n";
            try {
                const SingleRun& run = makeRun(window, probe, progress, result, console);
                // The empty braces leave the share of the best to be set after the loop. The
                // values are copied out of run before the next round adds to the vector it refers
                // to.
                perCpu.push_back(
                    {cpus[i],
                     run.scores,
                     {},
                     run.conditions ? lowestCpuTimeShare(*run.conditions) : std::nullopt});
            } catch (const StopRequested& stop) {
                // With no CPU finished there is nothing to report, so the signal goes on to
                // endOnFailure. Otherwise stoppedBy ends the loop and the finished CPUs are
                // delivered with the signal's status.
                if (perCpu.empty()) throw;
                stoppedBy = stop.signal();
                console.err << "quorvel-cli: остановлено сигналом " << signalName(stoppedBy)
                            << " после " << perCpu.size() << " из " << cpus.size()
                            << " ЦП; итог законченных\n";
            }
        }
        // Only now is the best CPU known, so the shares cannot be filled in during the loop.
        setSharesOfBest(perCpu);
        result.perCpu = perCpu;
        return deliverFinished(options, result, console,
                               stoppedBy != 0 ? exitStatusForSignal(stoppedBy) : kExitFinished);
    });
}

// First a single run on the first CPU, then the same k on all of them at once, so that each
// thread's scores can be set against those of one thread working alone.
int runThreads(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
               const Console& console, const std::vector<int>& cpus) {
    PlacedRun placed("--threads", options, engine, probe, console);
    Progress& progress = placed.progress;
    TerminalWindow& window = placed.window;
    Result& result = placed.result;
    return endOnFailure(options, result, console, "прогон не закончен", [&]() -> int {
        if (!pinOrSay(cpus.front(), console)) return kExitBadCommandLine;
        console.err << "Одиночный прогон на ЦП " << cpus.front() << '\n';
        const Scores single = makeRun(window, probe, progress, result, console).scores;
        // Taken from the single run and used for every thread, so that they all do the same amount
        // of work.
        const std::uint8_t k = window.k();

        // Held back while the threads run, so that a signal arrives here rather than ending the
        // process in the middle of the report.
        std::optional<StopSignalsAsData> signals(std::in_place);
        console.err << "k = " << int{k} << ": потоков сразу: " << cpus.size() << '\n';
        console.err.flush();
        // Must come after signals is set up, so that a stop signal sent while the threads run is
        // received by the wait below.
        ParallelRun run(engine, cpus, k);
        // Returns on whichever comes first; 0 means that the threads ended without a signal.
        const int signal = signals->waitForSignalOr(run.endedDescriptor());
        if (signal != 0) {
            // The kernels cannot be stopped halfway; the process ends under them, after the
            // report of what they finished.
            run.abandon();
            result.threads = threadsRun(run.finished(), k, single, true);
            console.err << "quorvel-cli: прервано сигналом " << signalName(signal)
                        << ", показано то, что успело закончиться\n";
            // The outcome of the delivery is not used: the process ends with the signal's status
            // either way.
            deliverResult(options, result, console);
            console.out.flush();
            console.err.flush();
            // _exit does not flush stdio buffers, so what they hold has to be written out first.
            std::fflush(nullptr);
            // Leaves without running destructors, since the threads are still inside their kernels
            // and use objects of this function.
            _exit(exitStatusForSignal(signal));
        }
        signals.reset();  // the threads have ended: a signal now finds nothing left to stop
        // Waits for the threads before their results are read as complete.
        run.wait();
        result.threads = threadsRun(run.finished(), k, single, false);
        return deliverFinished(options, result, console, kExitFinished);
    });
}
