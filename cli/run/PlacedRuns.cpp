#include "cli/run/PlacedRuns.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "bench/Affinity.h"
#include "bench/FloatingPointError.h"
#include "bench/KernelCheck.h"
#include "bench/ParallelRun.h"
#include "bench/ReferenceProcessors.h"
#include "bench/Score.h"
#include "cli/ExitStatus.h"
#include "cli/delivery/Delivery.h"
#include "cli/run/ResultStamp.h"
#include "cli/run/TerminalWindow.h"
#include "cli/terminal/Progress.h"
#include "cli/terminal/StopSignals.h"
#include "host/ProbingEngine.h"
#include "result/Warnings.h"

namespace {

Result placedResult(const CliOptions& options, ConditionsProbe& probe) {
    Result result;
    result.version = QUORVEL_VERSION;
    result.cpu = probe.readCpu();
    const ReferenceProcessor& reference = kReferenceProcessors[options.reference];
    result.reference = {std::string(reference.name), reference.scores()};
    stampResult(result, options, std::chrono::system_clock::now(), readHostIdentity());
    return result;
}

// One calibrated run with the conditions read around its kernels, added to the result.
const SingleRun& makeRun(TerminalWindow& window, ConditionsProbe& probe, Progress& progress,
                         Result& result) {
    probe.start();
    window.start();
    progress.accepted(window.k(), window.acceptedSeconds(), 1, 1);
    SingleRun run;
    run.k = window.k();
    run.elapsedSeconds = static_cast<double>(window.acceptedSeconds());
    run.scores = {window.barLength(Series::Integer), window.barLength(Series::Double),
                  window.barLength(Series::Real48)};
    run.conditions = probe.conditions();
    run.warnings = warningsFor(result.cpu, *run.conditions);
    if (!result.conditions) result.conditions = run.conditions;
    mergeWarnings(result.warnings, run.warnings);
    result.runs.push_back(run);
    return result.runs.back();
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
          result(placedResult(options, probe)) {
        sayNoRecord(console, option);
    }

    Progress progress;
    NoLog noLog;
    ProbingEngine probing;
    TerminalWindow window;
    Result result;
};

bool pinOrSay(int cpu, const Console& console) {
    if (pinToCpu(cpu)) return true;
    console.err << "quorvel-cli: ЦП " << cpu << " недоступен: " << std::strerror(errno) << '\n';
    return false;
}

// Ends every way a run can fail in the same statuses as an ordinary run.
template <typename Body>
int guarded(const CliOptions& options, Result& result, const Console& console, Body body) {
    try {
        return body();
    } catch (const FloatingPointError& error) {
        console.err << "quorvel-cli: " << error.what() << '\n';
        return kExitFloatingPointError;
    } catch (const KernelMiscount& error) {
        reportMiscount(error, options, result, console);
        return kExitKernelMiscount;
    } catch (const StopRequested& stop) {
        // Between the kernels of a single run, which then counts for nothing.
        console.err << "quorvel-cli: остановлено сигналом " << signalName(stop.signal())
                    << ", прогон не закончен\n";
        return exitStatusForSignal(stop.signal());
    } catch (const std::system_error& error) {
        // A CPU that went offline after the command line was checked.
        console.err << "quorvel-cli: " << error.what() << '\n';
        return kExitBadCommandLine;
    }
}

int deliver(const CliOptions& options, const Result& result, const Console& console) {
    if (deliverReport(options, result, console)) return kExitFinished;
    console.err << "quorvel-cli: не удалось вывести результат\n";
    return kExitOutputLost;
}

std::optional<std::int64_t> kernelScore(const ParallelRun::Thread& thread, std::size_t kernel) {
    if (static_cast<std::size_t>(thread.finished) <= kernel) return std::nullopt;
    const KernelResult& r = thread.kernels[kernel];
    return score(-r.x, rtime_u(r.t1, r.t2));
}

ThreadsRun threadsRun(const std::vector<ParallelRun::Thread>& threads, int k, const Scores& single,
                      bool interrupted) {
    ThreadsRun run;
    run.count = static_cast<int>(threads.size());
    run.k = k;
    run.single = single;
    run.interrupted = interrupted;
    for (const ParallelRun::Thread& thread : threads) {
        ThreadScores scores{thread.cpu, {}};
        for (std::size_t i = 0; i < scores.scores.size(); ++i)
            scores.scores[i] = kernelScore(thread, i);
        run.perThread.push_back(scores);
    }
    summarizeThreads(run);
    return run;
}

// Waits for the threads with SIGINT and SIGTERM held back, so that either arrives here as data
// rather than killing the process in the middle of the report. Returns the signal, or 0 when
// the threads ended.
int waitForThreadsOrSignal(const ParallelRun& run, int signals) {
    pollfd ready[2] = {{signals, POLLIN, 0}, {run.endedDescriptor(), POLLIN, 0}};
    for (;;) {
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 0;  // cannot wait for a signal: wait for the threads instead
        }
        if (ready[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == sizeof info)
                return static_cast<int>(info.ssi_signo);
        }
        if (ready[1].revents & POLLIN) return 0;
    }
}

}  // namespace

std::string placementError(const CliOptions& options, const std::vector<int>& cpus) {
    if (options.cpu && std::find(cpus.begin(), cpus.end(), *options.cpu) == cpus.end())
        return "--cpu: нет логического ЦП " + std::to_string(*options.cpu) + " среди работающих (" +
               std::to_string(cpus.size()) + ")";
    if (options.threads && *options.threads != kAllCpus && *options.threads > cpus.size())
        return "--threads: " + std::to_string(*options.threads) +
               " потоков больше, чем работающих ЦП (" + std::to_string(cpus.size()) + ")";
    if ((options.threads || options.eachCpu) && cpus.empty())
        return "не удалось узнать, какие ЦП работают";
    return {};
}

std::vector<int> threadCpus(const CliOptions& options, const std::vector<int>& cpus) {
    if (!options.threads || *options.threads == kAllCpus || *options.threads >= cpus.size())
        return cpus;
    return {cpus.begin(), cpus.begin() + *options.threads};
}

int runEachCpu(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
               const Console& console, const std::vector<int>& cpus) {
    PlacedRun placed("--each-cpu", options, engine, probe, console);
    Progress& progress = placed.progress;
    TerminalWindow& window = placed.window;
    Result& result = placed.result;
    return guarded(options, result, console, [&]() -> int {
        std::vector<CpuRun> perCpu;
        int stoppedBy = 0;
        for (std::size_t i = 0; i < cpus.size() && stoppedBy == 0; ++i) {
            if (!pinOrSay(cpus[i], console)) return kExitBadCommandLine;
            console.err << "ЦП " << cpus[i] << " (" << i + 1 << " из " << cpus.size() << ")\n";
            try {
                perCpu.push_back({cpus[i], makeRun(window, probe, progress, result).scores, {}});
            } catch (const StopRequested& stop) {
                if (perCpu.empty()) throw;
                stoppedBy = stop.signal();
                console.err << "quorvel-cli: остановлено сигналом " << signalName(stoppedBy)
                            << " после " << perCpu.size() << " из " << cpus.size()
                            << " ЦП; итог законченных\n";
            }
        }
        setSharesOfBest(perCpu);
        result.perCpu = perCpu;
        const int status = deliver(options, result, console);
        return stoppedBy != 0 && status == kExitFinished ? exitStatusForSignal(stoppedBy) : status;
    });
}

int runThreads(const CliOptions& options, RunEngine& engine, ConditionsProbe& probe,
               const Console& console, const std::vector<int>& cpus) {
    PlacedRun placed("--threads", options, engine, probe, console);
    Progress& progress = placed.progress;
    TerminalWindow& window = placed.window;
    Result& result = placed.result;
    return guarded(options, result, console, [&]() -> int {
        if (!pinOrSay(cpus.front(), console)) return kExitBadCommandLine;
        console.err << "Одиночный прогон на ЦП " << cpus.front() << '\n';
        const Scores single = makeRun(window, probe, progress, result).scores;
        const std::uint8_t k = window.k();

        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGINT);
        sigaddset(&stop, SIGTERM);
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &stop, &previous);
        const int signals = signalfd(-1, &stop, SFD_CLOEXEC);

        console.err << "k = " << int{k} << ": потоков сразу: " << cpus.size() << '\n';
        console.err.flush();
        ParallelRun run(engine, cpus, k);
        const int signal = signals >= 0 ? waitForThreadsOrSignal(run, signals) : 0;
        if (signal != 0) {
            // The kernels cannot be stopped halfway; the process ends under them, after the
            // report of what they finished.
            run.abandon();
            result.threads = threadsRun(run.finished(), k, single, true);
            console.err << "quorvel-cli: прервано сигналом " << signalName(signal)
                        << ", показано то, что успело закончиться\n";
            deliverReport(options, result, console);
            console.out.flush();
            console.err.flush();
            std::fflush(nullptr);
            _exit(exitStatusForSignal(signal));
        }
        if (signals >= 0) close(signals);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        run.wait();
        result.threads = threadsRun(run.finished(), k, single, false);
        return deliver(options, result, console);
    });
}
