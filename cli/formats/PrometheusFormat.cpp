/*
 * Turns a result into exposition text: the functions here gather samples into vectors, and an
 * Exposition appends one block per metric to a single string. A figure that is not known gives no
 * sample, and gauge() writes nothing for an empty vector, so optional figures can be passed on
 * without a check at each call. Label values are escaped while a sample is built, not when it is
 * written. The order of the gauge() calls is the order of the output.
 */
#include "cli/formats/PrometheusFormat.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "common/PrintableText.h"
#include "result/Statistics.h"
#include "result/Warnings.h"

namespace {

// The format's escapes: a backslash and a line feed everywhere, a double quote in a label's
// value, which it ends.
std::string escaped(std::string_view text, bool quoted) {
    // Going byte by byte suits UTF-8, where no byte of a multi-byte character equals a backslash,
    // a quote or a line feed. Each byte is looked at once, so a backslash added here is not
    // escaped again.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' && quoted)
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

// The shortest text that reads back as the same double; Prometheus parses it as Go does.
std::string number(double value) {
    // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24
    // characters, so it fits. to_chars ignores the locale, which keeps the decimal point a point,
    // and writes no closing zero, so the string is built from the range.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "NaN";
}

// The labels are written out as they stand: whoever fills them brings the braces and values that
// are already escaped.
struct Sample {
    std::string labels;  // {name="value",...}, or empty
    double value;
};

// The format wants a metric's samples together under one HELP and TYPE pair, so a name goes to
// gauge() once, with all its samples.
class Exposition {
public:
    void gauge(std::string_view name, std::string_view help, const std::vector<Sample>& samples) {
        // Without this, a metric of unknown value would still leave its two header lines behind.
        if (samples.empty()) return;
        text_ += "# HELP " + std::string(name) + ' ' + escaped(help, false) + '\n';
        text_ += "# TYPE " + std::string(name) + " gauge\n";
        for (const Sample& s : samples)
            text_ += std::string(name) + s.labels + ' ' + number(s.value) + '\n';
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// One pair without braces, so that callers can join several with commas inside a single set of
// them.
std::string label(std::string_view name, std::string_view value) {
    return std::string(name) + "=\"" + prometheusLabelValue(value) + '"';
}

// The index must lie within kKernelNames, whose order is taken to be that of the score and
// condition arrays too.
std::string kernelLabel(std::size_t kernel) {
    return '{' + label("kernel", kKernelNames[kernel].key) + '}';
}

// One unlabelled sample, or none where the value is unknown.
template <typename Value>
std::vector<Sample> known(const std::optional<Value>& value) {
    // The test is on the optional, not on what it holds: a known false or zero still gives a
    // sample of 0.
    if (!value) return {};
    return {{"", static_cast<double>(*value)}};
}

// One sample per kernel whose value is known.
template <typename Read>
std::vector<Sample> perKernel(const Conditions& conditions, Read read) {
    std::vector<Sample> samples;
    // The label follows the kernel's place, not the count of samples so far: if only the first is
    // unknown, the other two keep their own names.
    for (std::size_t i = 0; i < conditions.kernels.size(); ++i)
        if (const auto value = read(conditions.kernels[i]))
            samples.push_back({kernelLabel(i), static_cast<double>(*value)});
    return samples;
}

// The conditions that are numbers; a condition that Linux does not report is left out rather
// than given a value it does not have.
void conditionGauges(Exposition& out, const Result& result) {
    out.gauge("quorvel_cpu_logical", "Logical CPUs in the system.", known(result.cpu.logical));
    out.gauge("quorvel_cpu_smt", "1 if a core runs more than one logical CPU.",
              known(result.cpu.smt));
    // The two gauges above come from the CPU's description and stay even when no conditions were
    // read.
    if (!result.conditions) return;
    const Conditions& c = *result.conditions;
    out.gauge("quorvel_boost", "1 if frequency boost is enabled.", known(c.boost));
    out.gauge("quorvel_load_average", "Load average over the minute before the run.",
              known(c.loadAverage));
    out.gauge("quorvel_runnable_others", "Runnable tasks other than the run, just before it.",
              known(c.runnableOthers));
    // Stays empty for an unknown power source, so that the gauge is left out; a 0 would claim
    // mains power.
    std::optional<bool> battery;
    if (c.power) battery = *c.power == "battery";
    out.gauge("quorvel_on_battery", "1 on battery power, 0 on mains power.", known(battery));
    out.gauge("quorvel_nice", "Nice value the run had.", known(c.scheduling.nice));
    out.gauge("quorvel_kernel_migrations",
              "Times the kernel's thread moved to another CPU during the kernel.",
              perKernel(c, [](const KernelConditions& k) { return k.migrations; }));
    out.gauge("quorvel_kernel_throttle_core", "Core thermal throttling events during the kernel.",
              perKernel(c, [](const KernelConditions& k) { return k.throttleCore; }));
    out.gauge("quorvel_kernel_throttle_package",
              "Package thermal throttling events during the kernel.",
              perKernel(c, [](const KernelConditions& k) { return k.throttlePackage; }));
    out.gauge("quorvel_kernel_mhz", "Effective CPU frequency during the kernel, in MHz.",
              perKernel(c, [](const KernelConditions& k) { return k.mhz; }));
    // The result's milliseconds in the format's own unit.
    const auto seconds = [](const std::optional<double>& ms) {
        // 1500 ms becomes 1.5; an unknown time stays unknown and gives no sample.
        return ms ? std::optional<double>(*ms / 1000) : std::nullopt;
    };
    out.gauge("quorvel_kernel_wall_seconds",
              "Wall-clock time of the kernel, read just outside its own timing.",
              perKernel(c, [&](const KernelConditions& k) { return seconds(k.wallMs); }));
    out.gauge("quorvel_kernel_cpu_time_share",
              "CPU time the kernel's thread got over the kernel's wall-clock time.",
              perKernel(c, [](const KernelConditions& k) { return k.cpuTimeShare; }));
    out.gauge("quorvel_kernel_run_delay_seconds",
              "Time the kernel's thread waited runnable for a CPU during the kernel.",
              perKernel(c, [&](const KernelConditions& k) { return seconds(k.runDelayMs); }));
    out.gauge("quorvel_kernel_involuntary_switches",
              "Times the kernel's thread was preempted during the kernel.",
              perKernel(c, [](const KernelConditions& k) { return k.involuntarySwitches; }));
    out.gauge("quorvel_kernel_steal_seconds",
              "Time the hypervisor ran something else on the kernel's CPUs during the kernel.",
              perKernel(c, [&](const KernelConditions& k) { return seconds(k.stealMs); }));
    // Each kernel may have two samples here, told apart by the "when" label, which perKernel
    // cannot give. Either probe may be missing without the other.
    std::vector<Sample> contention;
    for (std::size_t i = 0; i < c.kernels.size(); ++i) {
        const std::string kernel = label("kernel", kKernelNames[i].key);
        if (const auto before = c.kernels[i].contentionBefore)
            contention.push_back({'{' + kernel + ',' + label("when", "before") + '}', *before});
        if (const auto after = c.kernels[i].contentionAfter)
            contention.push_back({'{' + kernel + ',' + label("when", "after") + '}', *after});
    }
    out.gauge("quorvel_kernel_contention",
              "Core throughput probe just before or after the kernel over the best probe seen; "
              "1 on an uncontended core.",
              contention);
}

// --each-cpu and --threads: each CPU's scores, and the threads' sum and scaling efficiency,
// where the single runs alone would hide what the user asked for.
void placementGauges(Exposition& out, const Result& result) {
    if (result.perCpu) {
        std::vector<Sample> scores, shares;
        for (const CpuRun& run : *result.perCpu)
            for (std::size_t i = 0; i < kKernels.size(); ++i) {
                // Both metrics carry the same labels, so a score and its share can be matched by
                // CPU and kernel.
                const std::string labels = '{' + label("cpu", std::to_string(run.cpu)) + ',' +
                                           label("kernel", kKernelNames[i].key) + '}';
                scores.push_back({labels, static_cast<double>(run.scores[i])});
                shares.push_back({labels, run.shareOfBest[i]});
            }
        out.gauge("quorvel_cpu_score", "Kernel score on one logical CPU (--each-cpu).", scores);
        out.gauge("quorvel_cpu_share_of_best", "Score on the CPU over the score on the best CPU.",
                  shares);
    }
    if (result.threads) {
        const ThreadsRun& threads = *result.threads;
        std::vector<Sample> sums, efficiencies;
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            // The sum and the efficiency are tested apart, since either can be unknown for a
            // kernel.
            if (threads.sum[i])
                sums.push_back({kernelLabel(i), static_cast<double>(*threads.sum[i])});
            if (threads.efficiency[i])
                efficiencies.push_back({kernelLabel(i), *threads.efficiency[i]});
        }
        out.gauge("quorvel_threads", "Threads that ran the kernels at once (--threads).",
                  {{"", static_cast<double>(threads.count)}});
        out.gauge("quorvel_threads_score_sum", "Sum of the scores of all threads.", sums);
        out.gauge("quorvel_threads_efficiency",
                  "Sum of the threads' scores over their number times the score of one thread.",
                  efficiencies);
    }
}

}  // namespace

// Bytes are repaired before the escaping; the replacement character holds none that need it. The
// quotes around the value are left to the caller.
std::string prometheusLabelValue(std::string_view value) {
    // The format is UTF-8, and a gateway refuses a push that is not; a host's CPU model or name
    // is whatever bytes it holds.
    return escaped(wellFormedUtf8(value), true);
}

std::string prometheusText(const Result& result, const TextLayout&) {
    // --clean may have set every run aside, which leaves no score to give.
    std::optional<RunsSummary> summary;
    // The summary is made only if at least one run counts. Otherwise it stays empty, and the three
    // gauges built from it drop out for want of samples.
    if (std::any_of(result.runs.begin(), result.runs.end(), countsInSummary))
        summary = summarizeRuns(result);
    Exposition out;

    std::vector<Sample> scores, variations, seconds;
    // The summary is part of the loop's condition, so the body may read it unchecked.
    for (std::size_t i = 0; summary && i < kKernels.size(); ++i) {
        scores.push_back({kernelLabel(i), summary->scores[i].median});
        if (const auto& v = summary->scores[i].variation)
            variations.push_back({kernelLabel(i), *v});
    }
    if (summary) seconds.push_back({"", summary->medianSeconds});
    out.gauge("quorvel_score", "Kernel score in 100,000 operations per second; median of the runs.",
              scores);
    out.gauge("quorvel_score_coefficient_of_variation",
              "Standard deviation of the runs' scores over their mean.", variations);
    out.gauge("quorvel_run_seconds",
              "Time of a run of the three kernels in seconds; median of the runs.", seconds);
    // back() needs at least one run in the result. Runs that were set aside stay in the list, so k
    // is given even where there is no score.
    out.gauge("quorvel_k", "Workload factor k of the last run.",
              {{"", static_cast<double>(result.runs.back().k)}});
    // Counts the runs set aside too, so it can exceed the number behind the medians.
    out.gauge("quorvel_runs", "Accepted runs.", {{"", static_cast<double>(result.runs.size())}});

    conditionGauges(out, result);
    placementGauges(out, result);
    std::vector<Sample> warnings;
    // The text itself is the label's value, so each different warning makes a series of its own.
    for (const std::string& warning : result.warnings)
        warnings.push_back({'{' + label("warning", warning) + '}', 1});
    out.gauge("quorvel_warning", "A condition that may distort the scores; always 1.", warnings);

    // The brace stays open until the gauge() call, so that the model can follow the version when
    // it is known.
    std::string info = '{' + label("version", result.version);
    if (result.cpu.model) info += ',' + label("cpu_model", *result.cpu.model);
    out.gauge("quorvel_info", "Program version and CPU model; always 1.", {{info + '}', 1}});
    return out.text();
}
