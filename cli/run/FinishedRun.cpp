/*
 * Fills a result run by run and turns the way the runs ended into an exit status. newResult comes
 * first, addAcceptedRun adds each accepted run, and deliverFinished prints the whole; endOnFailure
 * wraps the caller's loop and is where exceptions become a message and a status. They all work on
 * one Result that the caller owns, so a failure still finds the runs added before it.
 */
#include "cli/run/FinishedRun.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "bench/FloatingPointError.h"
#include "bench/KernelCheck.h"
#include "bench/ParallelRun.h"
#include "bench/ReferenceProcessors.h"
#include "cli/ExitStatus.h"
#include "cli/delivery/Delivery.h"
#include "cli/formats/JsonFormat.h"
#include "cli/run/ResultOrigin.h"
#include "cli/terminal/StopSignals.h"
#include "common/SystemMessage.h"
#include "common/Version.h"
#include "result/Warnings.h"

namespace {

// The overload with an error code does not throw on a file system error: the path is then kept as
// it was given and the measurement goes on.
std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

void reportMiscount(const KernelMiscount& error, const CliOptions& options, Result& result,
                    const Console& console) {
    console.err << "quorvel-cli: " << error.what() << '\n';
    if (options.format != OutputFormat::Json) return;
    // The runs that came before stand, and are in the file; the result as a whole does not.
    result.valid = false;
    result.miscount =
        Miscount{namesOf(error.kernel()).key, error.k(), static_cast<double>(error.expected()),
                 static_cast<double>(error.counted())};
    // Printed here because a miscount leaves through endOnFailure and does not reach
    // deliverFinished.
    console.out << resultJson(result);
    console.out.flush();
}

}  // namespace

// addAcceptedRun relies on what is set here: it judges warnings by result.cpu and names
// result.logPath when a record fails. Both must therefore be given the same records pointer.
Result newResult(const CliOptions& options, ConditionsProbe& probe, const RecordFile* records) {
    Result result;
    result.version = programVersion();
    result.cpu = probe.readCpu();
    // Used directly as an index, so options.reference must lie within the table.
    const ReferenceProcessor& reference = kReferenceProcessors[options.reference];
    result.reference = {std::string(reference.name), reference.scores()};
    if (records) result.logPath = absolutePath(records->path());
    setResultOrigin(result, options, std::chrono::system_clock::now(), readHostIdentity());
    return result;
}

// Call it once for each accepted run and before the next one starts: the window, the probe and the
// records are asked for their latest values.
const SingleRun& addAcceptedRun(Result& result, const TerminalWindow& window,
                                const ConditionsProbe& probe, const RecordFile* records,
                                const Console& console) {
    SingleRun run;
    run.k = window.k();
    run.elapsedSeconds = static_cast<double>(window.acceptedSeconds());
    // The order is fixed, since scores are later compared across runs by position.
    run.scores = {window.barLength(Kernel::Integer), window.barLength(Kernel::Double),
                  window.barLength(Kernel::Real48)};
    // Without records run.log stays empty, which tells "no record wanted" from "record not
    // written".
    if (records) {
        const AppendStatus& status = records->lastStatus();
        run.log = LogOutcome{status.written(), std::nullopt, std::nullopt};
        if (!status.written()) {
            run.log->code = status.code();
            run.log->error = status.message();
            console.err << "quorvel-cli: предупреждение: запись не добавлена в " << *result.logPath
                        << ": " << status.message() << '\n';
        }
    }
    run.conditions = probe.conditions();
    run.warnings = warningsFor(result.cpu, *run.conditions);
    // The first run's conditions stand for the whole result; those of later runs are found only in
    // the runs themselves.
    if (!result.conditions) result.conditions = run.conditions;
    mergeWarnings(result.warnings, run.warnings);
    result.runs.push_back(run);
    // A reference into the vector: adding another run may move the elements, so use it or copy
    // from it before then.
    return result.runs.back();
}

// The particular exceptions are listed before std::system_error, so that one derived from it would
// still get its own status. An exception of a type not listed passes through to the caller.
int endOnFailure(const CliOptions& options, Result& result, const Console& console,
                 std::string_view unfinished, const std::function<int()>& runs) {
    try {
        return runs();
    } catch (const FloatingPointError& error) {
        console.err << "quorvel-cli: " << error.what() << '\n';
        return kExitFloatingPointError;
    } catch (const KernelMiscount& error) {
        reportMiscount(error, options, result, console);
        return kExitKernelMiscount;
    } catch (const StopRequested& stop) {
        // Between the kernels of a run, which then counts for nothing.
        console.err << "quorvel-cli: остановлено сигналом " << signalName(stop.signal()) << ", "
                    << unfinished << '\n';
        return exitStatusForSignal(stop.signal());
    } catch (const ThreadsUnavailable& error) {
        // Before any kernel: a partial set of threads would measure another machine than the
        // one asked for, so nothing is reported.
        console.err << "quorvel-cli: запущено потоков: " << error.started() << " из "
                    << error.wanted() << ": " << systemMessage(error.code().value())
                    << " (предел процессов: ulimit -u, pids.max); оценок нет\n";
        return kExitThreadsUnavailable;
    } catch (const std::system_error& error) {
        console.err << "quorvel-cli: " << error.what() << '\n';
        return kExitBadCommandLine;
    }
}

int deliverFinished(const CliOptions& options, const Result& result, const Console& console,
                    int status) {
    // printedStatus is called even when delivery failed, but its answer is then dropped: a lost
    // output replaces the given status, including that of a signal.
    const bool kept = deliverResult(options, result, console);
    const int printed = printedStatus(console, status);
    return kept ? printed : kExitOutputLost;
}
