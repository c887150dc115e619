/*
 * Turns the warning identifiers of a result into Russian sentences, each with the figure found and
 * the threshold it crossed. warningLines walks result.warnings, gathers through runsWith the
 * conditions of the runs that carry an identifier, and describe passes them to the builder for it,
 * which usually picks the worst figure among them. Builders that read runs.front() depend on
 * warningLines having skipped an empty list. The names and their order come from one table, which
 * warningName and warningOrder share, so moving an entry there also moves the warning's place.
 */
#include "cli/formats/WarningLines.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "cli/formats/NumberText.h"
#include "cli/formats/ShownText.h"
#include "result/Warnings.h"

namespace {

// Both pointers refer to string literals or other static storage, as a constexpr table requires,
// so an entry can be handed out by pointer for the whole life of the program.
struct WarningName {
    const char* id;
    const char* name;
};

// In the order of result/Warnings.h, which is the order a legend of them follows.
constexpr WarningName kWarningNames[] = {
    {warning::kCpuBusy, "процессор делили другие задачи"},
    {warning::kCpuShared, "ЦП теста делила другая задача"},
    {warning::kCpuStolen, "гипервизор отнимал время у теста"},
    {warning::kCoreContended, "ядро теста делил кто-то ещё"},
    {warning::kGovernor, "регулятор частоты"},
    {warning::kFrequencyLow, "частота одного теста ниже других"},
    {warning::kFrequencyChanged, "частота ЦП менялась во время теста"},
    {warning::kThrottled, "перегрев"},
    {warning::kMigrated, "тесты переносились между ЦП"},
    {warning::kBattery, "питание от батареи"},
    {warning::kVirtualMachine, "виртуальная машина"},
    {warning::kPriorityNotRaised, "приоритет не повышен"},
    {warning::kWarmUp, "разогрев"},
};

// Gives an entry of the table itself, or nullptr for an unknown identifier. The loop must bind by
// reference: warningOrder subtracts the start of the table from this pointer, which a copy would
// make meaningless.
const WarningName* named(std::string_view id) {
    for (const WarningName& w : kWarningNames)
        if (id == w.id) return &w;
    return nullptr;
}

// Quotes each text through shownText between the two marks. The separator goes before every text
// but the first, which is recognised by the result still being empty, so an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& texts, const char* before, const char* after) {
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : ", ") + (before + shownText(text) + after);
    return all;
}

// Takes a fraction, not a percentage: 0.125 is formatted as 12.5 with one decimal.
std::string percent(double share) {
    return fixed(share * 100, 1) + " %";
}

// The runs that have the warning, with their conditions.
std::vector<const Conditions*> runsWith(const Result& result, const std::string& id) {
    // The pointers lead into result.runs, so they hold only while that vector is left unchanged. A
    // run without conditions is passed over even if it lists the warning, and is then missing from
    // the count that warningLines prints.
    std::vector<const Conditions*> found;
    for (const SingleRun& run : result.runs)
        if (run.conditions &&
            std::find(run.warnings.begin(), run.warnings.end(), id) != run.warnings.end())
            found.push_back(&*run.conditions);
    return found;
}

std::string cpuBusyLine(const Result& r, const std::vector<const Conditions*>& runs) {
    int others = 0;
    double load = 0;
    for (const Conditions* c : runs) {
        others = std::max(others, c->runnableOthers.value_or(0));
        load = std::max(load, c->loadAverage.value_or(0));
    }
    const int logical = logicalOrOne(r.cpu);
    return warningName(warning::kCpuBusy) + ": готовых к выполнению " + std::to_string(others) +
           " кроме этой, средняя загрузка " + fixed(load, 2) + " (порог: меньше " +
           std::to_string(logical) + " других задач и загрузка не выше " + std::to_string(logical) +
           " — числа логических ЦП)";
}

// The worst of a figure over the runs that have it.
template <typename Figure, typename Better>
std::optional<double> worstOver(const std::vector<const Conditions*>& runs, Figure figure,
                                Better better) {
    // Stays empty when no run has the figure. The comparison answers whether its first argument is
    // the worse one: std::less where a low value is bad, std::greater where a high one is. Equal
    // values keep the earlier run's.
    std::optional<double> worst;
    for (const Conditions* c : runs)
        if (const std::optional<double> value = figure(*c);
            value && (!worst || better(*value, *worst)))
            worst = value;
    return worst;
}

// Either figure may be absent, so the clause about waiting in the queue has two wordings, one that
// opens the sentence and one that continues it after the share of CPU time.
std::string cpuSharedLine(const std::vector<const Conditions*>& runs) {
    const auto share = worstOver(runs, lowestShareWithoutSteal, std::less<>());
    const auto delay = worstOver(runs, largestRunDelayShare, std::greater<>());
    std::string found;
    if (share) found = "тест получил только " + percent(*share) + " времени своего ЦП";
    if (delay)
        found += (found.empty() ? "тест ждал в очереди " : ", в очереди ждал ") + percent(*delay);
    return found + " (порог: не меньше " + fixed(kCpuShareMinimum * 100, 0) + " % и не больше " +
           fixed(kRunDelayShareMaximum * 100, 0) +
           " %; другая задача работала на том же ЦП — закрепите прогон за свободным ЦП: --cpu N)";
}

std::string cpuStolenLine(const std::vector<const Conditions*>& runs) {
    // The whole Steal is copied when its share is larger, so the milliseconds and the percentage
    // shown belong to the same measurement. The largest share decides, not the most milliseconds.
    Steal worst{0, 0};
    for (const Conditions* c : runs)
        if (const auto steal = largestSteal(*c); steal && steal->share > worst.share)
            worst = *steal;
    return "гипервизор отнял у теста " + fixed(worst.ms, 0) + " мс, " + percent(worst.share) +
           " его времени (порог: не больше " + fixed(kStealShareMaximum * 100, 0) +
           " % времени теста или меньше " + fixed(kStealMinimumMs, 0) +
           " мс — двух тиков часов; хост отдавал ЦП этой машины другим гостям — повторите "
           "прогон позже или попросите выделенные ЦП)";
}

std::string coreContendedLine(const std::vector<const Conditions*>& runs) {
    // The contention is a ratio to the best time, where 1 means no slowdown: 1.08 is shown as 8.0
    // percent. With no figure at all the fallback of 1 gives 0.
    const double worst = worstOver(runs, largestContention, std::greater<>()).value_or(1);
    return "замер ядра рядом с тестом шёл на " + percent(worst - 1) +
           " дольше лучшего (порог: " + percent(kContentionTolerance) +
           "; физическое ядро делил кто-то ещё — соседний поток того же ядра или другой гость "
           "хоста)";
}

std::string frequencyLowLine(const std::vector<const Conditions*>& runs) {
    // Looks for the smallest ratio of lowest to highest frequency: 2700 and 3600 MHz give 0.75,
    // shown as 25.0 percent lower. The check for a highest value above 0 keeps the division
    // defined.
    double worst = 1;
    FrequencyRange shown{0, 0};
    for (const Conditions* c : runs)
        if (const auto range = kernelFrequencies(*c);
            range && range->highest > 0 && range->lowest / range->highest < worst) {
            // Ratio and range are replaced together, so that the MHz in the line are those the
            // percentage was computed from.
            worst = range->lowest / range->highest;
            shown = *range;
        }
    return "эффективная частота одного теста на " + percent(1 - worst) +
           " ниже самой высокой из трёх (" + fixed(shown.lowest, 0) + " и " +
           fixed(shown.highest, 0) + " МГц; порог: " + percent(kFrequencyTolerance) + ")";
}

std::string frequencyChangedLine(const std::vector<const Conditions*>& runs) {
    double largest = 0;
    for (const Conditions* c : runs)
        largest = std::max(largest, largestScalingChange(*c).value_or(0));
    return "частота ЦП (scaling_cur_freq) за время теста изменилась на " + percent(largest) +
           " (порог: " + percent(kFrequencyTolerance) + ")";
}

std::string throttledLine(const std::vector<const Conditions*>& runs) {
    // These counts are added up over all kernels of the affected runs, where most other lines show
    // the worst single figure.
    std::int64_t core = 0, package = 0;
    for (const Conditions* c : runs)
        for (const KernelConditions& k : c->kernels) {
            core += k.throttleCore.value_or(0);
            package += k.throttlePackage.value_or(0);
        }
    return warningName(warning::kThrottled) + ": частота снижалась во время тестов, ядро " +
           std::to_string(core) + " раз, процессор " + std::to_string(package) + " раз (порог: 0)";
}

std::string migratedLine(const std::vector<const Conditions*>& runs) {
    // For each kernel the larger of two signs of a move is taken, so one move is not counted
    // twice. No counted migration but a start on CPU 2 and an end on CPU 5 gives 1; a count of 3
    // with equal CPUs gives 3.
    std::int64_t moves = 0;
    for (const Conditions* c : runs)
        for (const KernelConditions& k : c->kernels)
            moves +=
                std::max<std::int64_t>(k.migrations.value_or(0),
                                       k.cpuStart && k.cpuEnd && *k.cpuStart != *k.cpuEnd ? 1 : 0);
    return warningName(warning::kMigrated) + ": " + std::to_string(moves) +
           " раз (порог: 0; закрепить прогон за одним ЦП: taskset -c N quorvel-cli)";
}

std::string priorityLine(const std::vector<const Conditions*>& runs) {
    // Quotes the first affected run only, and needs the list not to be empty. A policy or nice
    // value that was not read appears as a question mark.
    const Scheduling& s = runs.front()->scheduling;
    return warningName(warning::kPriorityNotRaised) + ": " + shownText(s.policy.value_or("?")) +
           ", nice " + (s.nice ? std::to_string(*s.nice) : "?") + " (порог: " + kWantedPolicy +
           " и nice " + std::to_string(kWantedNice) + "; нужны права root или CAP_SYS_NICE)";
}

// The kernel whose first score fell furthest behind the others'.
std::string warmUpLine(const Result& r) {
    double worst = 0;
    // Each kernel's scores are gathered in the order of the runs, because firstShortfall sets the
    // first of them against the rest. All runs take part, not just those with warnings of their
    // own.
    for (std::size_t i = 0; i < kKernelNames.size(); ++i) {
        std::vector<std::int64_t> scores;
        for (const SingleRun& run : r.runs) scores.push_back(run.scores[i]);
        worst = std::max(worst, firstShortfall(scores).value_or(0));
    }
    return "первый прогон медленнее медианы остальных на " + percent(worst) + " — " +
           warningName(warning::kWarmUp) + " (порог: " + percent(kWarmUpTolerance) +
           "; не учитывайте первый прогон или сделайте больше прогонов)";
}

std::string describe(const Result& r, const std::string& id,
                     const std::vector<const Conditions*>& runs) {
    if (id == warning::kCpuBusy) return cpuBusyLine(r, runs);
    if (id == warning::kCpuShared) return cpuSharedLine(runs);
    if (id == warning::kCpuStolen) return cpuStolenLine(runs);
    if (id == warning::kCoreContended) return coreContendedLine(runs);
    // The governor is taken from the result's CPU, which is read once, not from the conditions of
    // each run.
    if (id == warning::kGovernor)
        return warningName(id, {r.cpu.governor.value_or("?")}) + " (порог: только «performance»)";
    if (id == warning::kFrequencyLow) return frequencyLowLine(runs);
    if (id == warning::kFrequencyChanged) return frequencyChangedLine(runs);
    if (id == warning::kThrottled) return throttledLine(runs);
    if (id == warning::kMigrated) return migratedLine(runs);
    if (id == warning::kBattery) return warningName(id) + " (порог: только от сети)";
    if (id == warning::kVirtualMachine)
        return warningName(id, {runs.front()->virtualization.value_or("?")}) +
               ": гипервизор может отнимать время у тестов (порог: без гипервизора)";
    if (id == warning::kPriorityNotRaised) return priorityLine(runs);
    return warningName(id);
}

}  // namespace

std::string warningName(std::string_view id, const std::vector<std::string>& found) {
    const WarningName* w = named(id);
    if (!w) return shownText(id);  // from a newer version of the program
    std::string name = w->name;
    if (found.empty()) return name;
    if (id == warning::kVirtualMachine) return name + " (" + joined(found, "", "") + ")";
    // Two governors, powersave and schedutil, come out as «powersave», «schedutil» after the name.
    // For identifiers other than these two, found is ignored.
    if (id == warning::kGovernor) return name + ' ' + joined(found, "«", "»");
    return name;
}

std::size_t warningOrder(std::string_view id) {
    const WarningName* w = named(id);
    // The distance from the start of the table is the position: 0 for kCpuBusy, 12 for kWarmUp,
    // and 13, the table's size, for an unknown identifier.
    return w ? static_cast<std::size_t>(w - std::begin(kWarningNames)) : std::size(kWarningNames);
}

std::vector<std::string> warningLines(const Result& result) {
    std::vector<std::string> lines;
    for (const std::string& id : result.warnings) {
        // Handled before runsWith, because this warning comes from comparing runs and is merged
        // into the result's list alone; a search through the runs' own warnings would find none
        // and drop the line.
        if (id == warning::kWarmUp) {
            lines.push_back("Внимание: " + warmUpLine(result) + ".");
            continue;
        }
        const std::vector<const Conditions*> runs = runsWith(result, id);
        // Keeps the builders' precondition of at least one run.
        if (runs.empty()) continue;
        std::string line = "Внимание: " + describe(result, id, runs);
        if (result.runs.size() > 1)
            line += " — в " + std::to_string(runs.size()) + " из " +
                    std::to_string(result.runs.size()) + " прогонов";
        lines.push_back(line + ".");
    }
    return lines;
}
