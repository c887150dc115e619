/*
 * Turns the warning identifiers stored in a result into Russian sentences for a reader. A table
 * pairs an identifier with its short name and with a function that writes its line; warningLines
 * finds the row, gathers the conditions of the runs that carry the warning and passes them to that
 * function, which picks or adds up the figures to show. One index serves both this table and
 * kWarningKinds, so the two must agree row by row, which is checked while compiling. The functions
 * keep no state and decide nothing about whether a warning applies: they only describe one already
 * in the result.
 */
#include "cli/formats/WarningLines.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "cli/formats/NumberText.h"
#include "cli/formats/ShownText.h"
#include "result/Warnings.h"

namespace {

using Runs = std::vector<const Conditions*>;

// Each text is wrapped on its own and commas go between them: two texts with "«" and "»" give «a»,
// «b». An empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts, const char* before, const char* after) {
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : ", ") + (before + shownText(text) + after);
    return all;
}

// Takes a fraction, not a figure already in percent: 0.034 is shown as 3.4.
std::string percent(double share) {
    return fixed(share * 100, 1) + " %";
}

// The runs that have the warning, with their conditions.
Runs runsWith(const Result& result, const std::string& id) {
    // The pointers lead into result.runs, so they hold only while the result is unchanged. A run
    // that lists the warning but has no conditions is left out, since the line functions would
    // have nothing to read from it.
    Runs found;
    for (const SingleRun& run : result.runs)
        if (run.conditions &&
            std::find(run.warnings.begin(), run.warnings.end(), id) != run.warnings.end())
            found.push_back(&*run.conditions);
    return found;
}

// The two maxima are taken separately, so the task count and the load shown may come from
// different runs. A figure that a run lacks counts as 0 and cannot raise either.
std::string cpuBusyLine(const Result& r, const Runs& runs) {
    int others = 0;
    double load = 0;
    for (const Conditions* c : runs) {
        others = std::max(others, c->runnableOthers.value_or(0));
        load = std::max(load, c->loadAverage.value_or(0));
    }
    // One number serves as both limits: with 8 the line asks for fewer than 8 other tasks and a
    // load not above 8.
    const int logical = logicalOrOne(r.cpu);
    return warningName(warning::kCpuBusy) + ": готовых к выполнению " + std::to_string(others) +
           " кроме этой, средняя загрузка " + fixed(load, 2) + " (порог: меньше " +
           std::to_string(logical) + " других задач и загрузка не выше " + std::to_string(logical) +
           " — числа логических ЦП)";
}

// The worst of a figure over the runs that have it.
template <typename Figure, typename Better>
std::optional<double> worstOver(const Runs& runs, Figure figure, Better better) {
    // Stays empty until some run has the figure, so the first one found is taken whatever its
    // value. After that better(new, old) being true means that the new one is worse for the
    // scores: with std::less the values 0.9, none, 0.7 end at 0.7.
    std::optional<double> worst;
    for (const Conditions* c : runs)
        if (const std::optional<double> value = figure(*c);
            value && (!worst || better(*value, *worst)))
            worst = value;
    return worst;
}

// Either figure may be absent from all the runs, so the sentence is put together from the parts
// there are, and the second part changes its wording when it has to stand first.
std::string cpuSharedLine(const Result&, const Runs& runs) {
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

// Milliseconds and share are kept as a pair from the run with the largest share. Separate maxima
// could show a time and a percentage that no single run had.
std::string cpuStolenLine(const Result&, const Runs& runs) {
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

std::string coreContendedLine(const Result&, const Runs& runs) {
    // The figure is a ratio to the best time, with 1 meaning no delay: 1.08 is shown as 8.0 %.
    // Without a figure the 1 makes it 0 %.
    const double worst = worstOver(runs, largestContention, std::greater<>()).value_or(1);
    return "замер ядра рядом с тестом шёл на " + percent(worst - 1) +
           " дольше лучшего (порог: " + percent(kContentionTolerance) +
           "; физическое ядро делил кто-то ещё — соседний поток того же ядра или другой гость "
           "хоста)";
}

std::string frequencyLowLine(const Result&, const Runs& runs) {
    // Looks for the smallest ratio of lowest to highest frequency. With 2700 and 3000 MHz it is
    // 0.9, shown as 10.0 % lower. A range whose highest is 0 is passed over, which also keeps the
    // division valid.
    double worst = 1;
    FrequencyRange shown{0, 0};
    for (const Conditions* c : runs)
        if (const auto range = kernelFrequencies(*c);
            range && range->highest > 0 && range->lowest / range->highest < worst) {
            // Ratio and range change together, so the megahertz printed are those the percentage
            // was computed from.
            worst = range->lowest / range->highest;
            shown = *range;
        }
    return "эффективная частота одного теста на " + percent(1 - worst) +
           " ниже самой высокой из трёх (" + fixed(shown.lowest, 0) + " и " +
           fixed(shown.highest, 0) + " МГц; порог: " + percent(kFrequencyTolerance) + ")";
}

std::string frequencyChangedLine(const Result&, const Runs& runs) {
    // A run without a scaling figure counts as no change.
    double largest = 0;
    for (const Conditions* c : runs)
        largest = std::max(largest, largestScalingChange(*c).value_or(0));
    return "частота ЦП (scaling_cur_freq) за время теста изменилась на " + percent(largest) +
           " (порог: " + percent(kFrequencyTolerance) + ")";
}

std::string throttledLine(const Result&, const Runs& runs) {
    // Totals, not a worst value: the counts of every kernel in every listed run are added, a
    // missing counter adding nothing.
    std::int64_t core = 0, package = 0;
    for (const Conditions* c : runs)
        for (const KernelConditions& k : c->kernels) {
            core += k.throttleCore.value_or(0);
            package += k.throttlePackage.value_or(0);
        }
    return warningName(warning::kThrottled) + ": частота снижалась во время тестов, ядро " +
           std::to_string(core) + " раз, процессор " + std::to_string(package) + " раз (порог: 0)";
}

std::string migratedLine(const Result&, const Runs& runs) {
    // Also a total over runs and kernels. A kernel that began on CPU 2 and ended on CPU 5 moved at
    // least once, so it counts 1 even if its counter is missing or 0; with a counter of 3 it
    // counts 3, not 4, because the larger of the two is taken.
    std::int64_t moves = 0;
    for (const Conditions* c : runs)
        for (const KernelConditions& k : c->kernels)
            moves +=
                std::max<std::int64_t>(k.migrations.value_or(0),
                                       k.cpuStart && k.cpuEnd && *k.cpuStart != *k.cpuEnd ? 1 : 0);
    return warningName(warning::kMigrated) + ": " + std::to_string(moves) +
           " раз (порог: 0; закрепить прогон за одним ЦП: taskset -c N quorvel-cli)";
}

// Quotes the first listed run only and so needs runs not to be empty. warningLines passes an empty
// list for the warnings without a found entry in kWarningKinds, so this warning must have one
// there.
std::string priorityLine(const Result&, const Runs& runs) {
    const Scheduling& s = runs.front()->scheduling;
    return warningName(warning::kPriorityNotRaised) + ": " + shownText(s.policy.value_or("?")) +
           ", nice " + (s.nice ? std::to_string(*s.nice) : "?") + " (порог: " + kWantedPolicy +
           " и nice " + std::to_string(kWantedNice) + "; нужны права root или CAP_SYS_NICE)";
}

// The kernel whose first score fell furthest behind the others'.
std::string warmUpLine(const Result& r, const Runs&) {
    // Reads result.runs itself and ignores the list it is given, so it also works with an empty
    // one. The largest shortfall of the kernels is shown.
    double worst = 0;
    for (std::size_t i = 0; i < kKernelNames.size(); ++i) {
        std::vector<std::int64_t> scores;
        // The order of the runs must be kept, since the first score is the one held against the
        // rest.
        for (const SingleRun& run : r.runs) scores.push_back(run.scores[i]);
        worst = std::max(worst, firstShortfall(scores).value_or(0));
    }
    return "первый прогон медленнее медианы остальных на " + percent(worst) + " — " +
           warningName(warning::kWarmUp) + " (порог: " + percent(kWarmUpTolerance) +
           "; не учитывайте первый прогон или сделайте больше прогонов)";
}

// The governor belongs to the CPU of the whole result, so no run is consulted; an unknown one is
// shown as "?".
std::string governorLine(const Result& r, const Runs&) {
    return warningName(warning::kGovernor, {r.cpu.governor.value_or("?")}) +
           " (порог: только «performance»)";
}

std::string batteryLine(const Result&, const Runs&) {
    return warningName(warning::kBattery) + " (порог: только от сети)";
}

// Names the hypervisor of the first listed run, so, as in priorityLine, the list must not be
// empty.
std::string virtualMachineLine(const Result&, const Runs& runs) {
    return warningName(warning::kVirtualMachine, {runs.front()->virtualization.value_or("?")}) +
           ": гипервизор может отнимать время у тестов (порог: без гипервизора)";
}

// How a warning's name shows what it found.
enum class Found { notShown, inParentheses, quoted };

// A row of the table. The line functions share one signature, though several ignore one of its
// arguments, so that warningLines can call whichever row it finds.
struct WarningText {
    const char* id;
    const char* name;
    Found found;
    // What was found (the worst of the runs that had it) and the threshold it crossed.
    std::string (*line)(const Result& result, const Runs& runs);
};

// The position of a row is also the number that warningOrder returns, so moving a row changes the
// order in which warnings are sorted.
constexpr WarningText kWarningTexts[] = {
    {warning::kCpuBusy, "процессор делили другие задачи", Found::notShown, cpuBusyLine},
    {warning::kCpuShared, "ЦП теста делила другая задача", Found::notShown, cpuSharedLine},
    {warning::kCpuStolen, "гипервизор отнимал время у теста", Found::notShown, cpuStolenLine},
    {warning::kCoreContended, "ядро теста делил кто-то ещё", Found::notShown, coreContendedLine},
    {warning::kGovernor, "регулятор частоты", Found::quoted, governorLine},
    {warning::kFrequencyLow, "частота одного теста ниже других", Found::notShown, frequencyLowLine},
    {warning::kFrequencyChanged, "частота ЦП менялась во время теста", Found::notShown,
     frequencyChangedLine},
    {warning::kThrottled, "перегрев", Found::notShown, throttledLine},
    {warning::kMigrated, "тесты переносились между ЦП", Found::notShown, migratedLine},
    {warning::kBattery, "питание от батареи", Found::notShown, batteryLine},
    {warning::kVirtualMachine, "виртуальная машина", Found::inParentheses, virtualMachineLine},
    {warning::kPriorityNotRaised, "приоритет не повышен", Found::notShown, priorityLine},
    {warning::kWarmUp, "разогрев", Found::notShown, warmUpLine},
};

// Row by row the warnings of result/Warnings.h, whose order a legend follows: a warning added
// there has no line until it has one here.
constexpr bool inTheirOrder() {
    // The sizes are compared first, so the loop below cannot read past the end of the other table.
    if (std::size(kWarningTexts) != std::size(kWarningKinds)) return false;
    for (std::size_t i = 0; i < std::size(kWarningTexts); ++i)
        if (std::string_view(kWarningTexts[i].id) != kWarningKinds[i].id) return false;
    return true;
}
static_assert(inTheirOrder(), "kWarningTexts must list the warnings of kWarningKinds in order");

// A linear search by text. An unknown identifier gives the number of rows, which is no valid
// index: callers must test for it before reading either table.
std::size_t placeOf(std::string_view id) {
    std::size_t i = 0;
    while (i < std::size(kWarningTexts) && id != kWarningTexts[i].id) ++i;
    return i;
}

}  // namespace

std::string warningName(std::string_view id, const std::vector<std::string>& found) {
    const std::size_t place = placeOf(id);
    if (place == std::size(kWarningTexts)) return shownText(id);  // from a newer version
    const WarningText& w = kWarningTexts[place];
    std::string name = w.name;
    // Without anything found the bare name is returned, also for the kinds that would put it in
    // quotes or parentheses.
    if (found.empty()) return name;
    if (w.found == Found::inParentheses) return name + " (" + joined(found, "", "") + ")";
    if (w.found == Found::quoted) return name + ' ' + joined(found, "«", "»");
    return name;
}

// Unknown identifiers all get the same number, so they tie with one another when sorted.
std::size_t warningOrder(std::string_view id) {
    return placeOf(id);
}

std::vector<std::string> warningLines(const Result& result) {
    std::vector<std::string> lines;
    for (const std::string& id : result.warnings) {
        const std::size_t place = placeOf(id);
        const bool known = place < std::size(kWarningTexts);
        // Warnings of the whole result have no runs to count, so they get an empty list and no "in
        // N of M runs" ending.
        if (known && !kWarningKinds[place].found) {  // of the whole result
            lines.push_back("Внимание: " + kWarningTexts[place].line(result, {}) + ".");
            continue;
        }
        const Runs runs = runsWith(result, id);
        // No run with conditions carries the warning, so there is no figure to show and the line
        // is dropped.
        if (runs.empty()) continue;
        std::string line =
            "Внимание: " + (known ? kWarningTexts[place].line(result, runs) : warningName(id));
        // With a single run the count would say nothing. With three runs, two of them affected,
        // the line ends in "в 2 из 3 прогонов".
        if (result.runs.size() > 1)
            line += " — в " + std::to_string(runs.size()) + " из " +
                    std::to_string(result.runs.size()) + " прогонов";
        lines.push_back(line + ".");
    }
    return lines;
}
