#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "result/Result.h"
#include "result/Warnings.h"

// A Result with only what a test gives it; everything else stays as an empty Result has it,
// so that a test shows every value that it relies on:
//   const Result r = ResultBuilder().model("Test CPU").run({100, 40, 20});
// Each step returns a new builder, so that one fixture can be the start of several:
//   const ResultBuilder oneRun = ResultBuilder().run({12000, 4000, 400}, 2);
//   resultText(oneRun.kernels({quiet, shared, contended}), layout);
class ResultBuilder {
public:
    ResultBuilder version(std::string version) const {
        return with([&](Result& r) { r.version = std::move(version); });
    }
    ResultBuilder model(std::optional<std::string> model) const {
        return with([&](Result& r) { r.cpu.model = std::move(model); });
    }
    ResultBuilder cpu(Cpu cpu) const {
        return with([&](Result& r) { r.cpu = std::move(cpu); });
    }
    ResultBuilder reference(std::string name, Scores scores) const {
        return with([&](Result& r) { r.reference = {std::move(name), scores}; });
    }
    ResultBuilder warnings(std::vector<std::string> warnings) const {
        return with([&](Result& r) { r.warnings = std::move(warnings); });
    }
    ResultBuilder host(Host host) const {
        return with([&](Result& r) { r.host = std::move(host); });
    }
    ResultBuilder timestamp(std::string timestamp) const {
        return with([&](Result& r) { r.timestamp = std::move(timestamp); });
    }
    ResultBuilder logPath(std::string path) const {
        return with([&](Result& r) { r.logPath = std::move(path); });
    }

    // The conditions of the result and of each of its runs that has none of its own, as when
    // every run had the same.
    ResultBuilder conditions(Conditions conditions) const {
        ResultBuilder next = *this;
        next.conditions_ = std::move(conditions);
        return next;
    }
    // The same, with nothing known but the kernels' conditions.
    ResultBuilder kernels(const std::array<KernelConditions, 3>& kernels) const {
        Conditions only;
        only.kernels = kernels;
        return conditions(std::move(only));
    }

    // A run accepted at k after the given seconds, with these scores.
    ResultBuilder run(Scores scores, int k = 10, double seconds = 1.5) const {
        SingleRun run;
        run.k = k;
        run.elapsedSeconds = seconds;
        run.scores = scores;
        return singleRun(std::move(run));
    }
    // One such run for each integer score, the double and 48-bit scores a half and a tenth of it.
    ResultBuilder runs(const std::vector<std::int64_t>& integerScores) const {
        ResultBuilder next = *this;
        for (const std::int64_t score : integerScores)
            next = next.run({score, score / 2, score / 10});
        return next;
    }
    // A run as the test wrote it.
    ResultBuilder singleRun(SingleRun run) const {
        return with([&](Result& r) { r.runs.push_back(std::move(run)); });
    }
    // --clean N, with each run so far counted or set aside in turn; a run set aside carries the
    // warning that put it there, and the result's warnings take it in.
    ResultBuilder clean(int wanted, const std::vector<bool>& counted,
                        const std::string& reason = warning::kCpuBusy) const {
        return with([&](Result& r) {
            r.cleanWanted = wanted;
            for (std::size_t i = 0; i < r.runs.size() && i < counted.size(); ++i) {
                r.runs[i].counted = counted[i];
                if (!counted[i]) mergeWarnings(r.runs[i].warnings, {reason});
                mergeWarnings(r.warnings, r.runs[i].warnings);
            }
        });
    }
    // A run of which only the conditions are known, with the warnings that they call for on the
    // CPU given so far, which join the result's as a finished run's do.
    ResultBuilder runUnder(const Conditions& conditions) const {
        return with([&](Result& r) {
            SingleRun run;
            run.conditions = conditions;
            run.warnings = warningsFor(r.cpu, conditions);
            mergeWarnings(r.warnings, run.warnings);
            r.runs.push_back(std::move(run));
        });
    }

    // One CPU's run of --each-cpu.
    ResultBuilder cpuRun(CpuRun run) const {
        return with([&](Result& r) {
            if (!r.perCpu) r.perCpu.emplace();
            r.perCpu->push_back(run);
        });
    }

    operator Result() const {
        Result result = result_;
        if (conditions_) {
            result.conditions = conditions_;
            for (SingleRun& run : result.runs)
                if (!run.conditions) run.conditions = conditions_;
        }
        return result;
    }

private:
    template <typename Change>
    ResultBuilder with(Change change) const {
        ResultBuilder next = *this;
        change(next.result_);
        return next;
    }

    Result result_;
    std::optional<Conditions> conditions_;
};
