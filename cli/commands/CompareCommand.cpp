/*
 * Compares two result files and can act as a gate in a script. The command line is parsed into
 * CompareOptions, both files are read, compareResults works out the figures, and printComparison
 * writes the sides, the caveats, the table and a closing note. The --fail-if-slower limit is
 * applied last, to the same Comparison that was printed, and affects the exit status and the
 * closing messages but not the table.
 */
#include "cli/commands/CompareCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/commands/CommandOptions.h"
#include "cli/formats/NumberText.h"
#include "cli/formats/ShownText.h"
#include "common/FileRead.h"
#include "common/ParseNumber.h"
#include "common/PrintableText.h"
#include "common/Quoted.h"
#include "common/TextTable.h"
#include "common/Timestamp.h"
#include "result/Comparison.h"
#include "result/ResultJson.h"
#include "result/Warnings.h"

namespace {

// kHelp equals the short option's letter, so -h and --help arrive as one id. The long-only option
// starts at 256, above the values of a char, and cannot be taken for a letter or for the ':' and
// '?' that getopt_long returns on errors.
enum CompareOption : int { kHelp = 'h', kFailIfSlower = 256 };

// The null flag pointers make getopt_long return the id in the last field. The row of zeros ends
// the table and has to stay last.
constexpr option kLongOptions[] = {
    {"fail-if-slower", required_argument, nullptr, kFailIfSlower},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

struct CompareOptions {
    std::string pathA, pathB;
    // Empty means that no limit was asked for. That differs from 0, which still switches the gate
    // on.
    std::optional<double> failIfSlower;  // per cent
    bool help = false;
};

// Takes a finite number from 0 to 100, both ends included, and returns nothing for other text.
std::optional<double> percent(std::string_view text) {
    const auto value = parseNumber<double>(text);
    // NaN needs the isfinite test: both range comparisons are false for it, so they alone would
    // let it through.
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 100) return std::nullopt;
    return value;
}

// Fills options and checks the count of file arguments. The paths are set only when there are
// exactly two of them; after --help or an error they stay empty.
CommandLineCheck parse(int argc, char* argv[], CompareOptions& options) {
    const OptionTaken taken =
        readCommandOptions(argc, argv, kLongOptions, [&](int id, const char* value) {
            if (id == kHelp) {
                options.help = true;
                return OptionTaken::stop();
            }
            // The condition tests whether percent found a value, not the value itself, so a limit
            // of 0 is accepted. When the option is repeated, the last one counts.
            if ((options.failIfSlower = percent(value))) return OptionTaken::readOn();
            return OptionTaken::bad("--fail-if-slower: нужно число процентов от 0 до 100, а не " +
                                    quotedArgument(value));
        });
    if (taken.next == OptionTaken::Next::Bad) return CommandLineCheck::bad(taken.error);
    // Returns before the files are counted, so that --help works without them.
    if (taken.next == OptionTaken::Next::Stop) return CommandLineCheck::good();  // --help
    // optind is the index of the first file after the options. With "compare --fail-if-slower 5
    // A.json B.json" argc is 5 and optind 3, which leaves the two files needed.
    if (argc - optind < 2) return CommandLineCheck::bad("нужны два файла результатов, A и B");
    if (argc - optind > 2)
        return CommandLineCheck::bad("лишний аргумент " + quotedArgument(argv[optind + 2]));
    options.pathA = argv[optind];
    options.pathB = argv[optind + 1];
    return CommandLineCheck::good();
}

// The first three verdicts dereference pValue, so a ScoreComparison that carries one of them must
// have it set. TooFewRuns is the verdict that may come without a p-value.
std::string verdictText(const ScoreComparison& c) {
    switch (c.verdict) {
        case Verdict::Faster:
            return "B быстрее (p = " + fixed(*c.pValue, 3) + ")";
        case Verdict::Slower:
            return "B медленнее (p = " + fixed(*c.pValue, 3) + ")";
        case Verdict::NoSignificantDifference:
            return "нет значимой разницы (p = " + fixed(*c.pValue, 3) + ")";
        case Verdict::TooFewRuns:
            return "мало прогонов";
    }
    // Reached only by a value that none of the cases names; a new Verdict needs a case of its own,
    // or its cell in the table stays empty.
    return {};
}

// The warnings that say the runs compared were disturbed (Warnings.h distortingWarnings); those
// about the set-up (the governor, a virtual machine) hold alike for both sides of a machine
// compared with itself. Of a result with runs set aside by --clean, only the runs it counts.
std::vector<std::string> scoreWarnings(const Result& result) {
    // One run with counted set is enough to treat the whole result as marked. What counted holds
    // does not matter here; countedRuns makes the choice below.
    const bool marked = std::any_of(result.runs.begin(), result.runs.end(),
                                    [](const SingleRun& run) { return run.counted.has_value(); });
    if (!marked) return distortingWarnings(result.warnings);
    std::vector<std::string> counted;
    for (const SingleRun& run : countedRuns(result)) mergeWarnings(counted, run.warnings);
    return distortingWarnings(counted);
}

// Whether either side left runs out of the comparison, and how many: one line, or none.
std::string setAsideText(const Result& a, const Result& b, const Comparison& comparison) {
    // The line also appears when --clean was wanted but nothing was set aside, so the reader sees
    // that the zero is a finding.
    if (!a.cleanWanted && !b.cleanWanted && comparison.setAsideA == 0 && comparison.setAsideB == 0)
        return {};
    const auto side = [](std::size_t used, std::size_t aside) {
        // The total is rebuilt from both parts: 5 runs used and 2 set aside read as "2 из 7".
        return std::to_string(aside) + " из " + std::to_string(used + aside);
    };
    return "Отложено прогонов (--clean): у A " + side(comparison.runsA, comparison.setAsideA) +
           ", у B " + side(comparison.runsB, comparison.setAsideB) +
           "; сравниваются только учтённые.\n";
}

// The side's file and what ran it, its host and time on a line below.
std::string described(const char* side, const std::string& path, const Result& result) {
    // The parentheses make the first sum a std::string; side and ": " are both C strings and could
    // not be added to each other. The run count here is that of the whole file, with runs set
    // aside included.
    std::string text =
        side + (": " + printableText(path)) + ", прогонов: " + std::to_string(result.runs.size());
    if (result.cpu.model) text += ", " + shownText(*result.cpu.model);
    // Host and time may each be missing. The second line is written if there is at least one of
    // them, and the comma only between both.
    const bool host = result.host && result.host->hostname;
    if (!host && !result.timestamp) return text;
    text += "\n   ";
    if (host) text += "узел " + shownText(*result.host->hostname);
    if (host && result.timestamp) text += ", ";
    if (result.timestamp) text += shownText(readableTimestamp(*result.timestamp));
    return text;
}

// What makes the two sides' scores differ besides what is being compared, a line for each.
std::string caveats(const Result& a, const Result& b) {
    std::string text;
    // An unknown model on either side gives no caveat, because there is nothing to compare it
    // with.
    if (a.cpu.model && b.cpu.model && *a.cpu.model != *b.cpu.model)
        text += "Внимание: модели ЦП у A и B разные, разница оценок — и разница ЦП.\n";
    if (a.version != b.version)
        text += "Внимание: результаты разных версий Quorvel (A " + shownText(a.version) + ", B " +
                shownText(b.version) + ") не сравнимы.\n";
    // The pairs hold pointers, so the loop goes over both sides without copying a Result.
    for (const auto& [side, result] : {std::pair{"A", &a}, std::pair{"B", &b}}) {
        const std::vector<std::string> found = scoreWarnings(*result);
        if (found.empty()) continue;
        text += std::string("Внимание: у ") + side + " условия, искажающие оценки:";
        for (std::size_t i = 0; i < found.size(); ++i) text += (i == 0 ? " " : ", ") + found[i];
        text += '\n';
    }
    return text;
}

// Running text is wrapped to the console's columns, but the table is written as it stands, since
// wrapping would break its rows.
void printComparison(std::ostream& out, const CompareOptions& options, const Result& a,
                     const Result& b, const Comparison& comparison, std::size_t columns) {
    out << wrappedText(described("A", options.pathA, a), columns)
        << wrappedText(described("B", options.pathB, b), columns)
        << wrappedText(caveats(a, b), columns)
        << wrappedText(setAsideText(a, b, comparison), columns);
    // The columns grow to their longest cell, a median of 19 digits included, and a blank
    // always stands between them.
    TextTable table{.columns = {{Align::Left, 9},
                                {Align::Right, 10, " "},
                                {Align::Right, 10, " "},
                                {Align::Right, 7, " "},
                                {Align::Left}},
                    .rows = {{"Оценка", "Медиана A", "Медиана B", "B/A", "Вывод"}}};
    // The index i serves both arrays, so comparison.scores must follow the order of kKernelNames
    // and be no longer than it.
    for (std::size_t i = 0; i < comparison.scores.size(); ++i) {
        const ScoreComparison& c = comparison.scores[i];
        table.rows.push_back({std::string(kKernelNames[i].heading), medianText(c.medianA),
                              medianText(c.medianB), fixed(c.ratio, 3), verdictText(c)});
    }
    out << '\n' << table.text();
    const std::string runs = std::to_string(kRunsForVerdict);
    // One side below kRunsForVerdict is enough for the first text, even if the other has plenty of
    // runs.
    out << '\n'
        << wrappedText(comparison.runsA < kRunsForVerdict || comparison.runsB < kRunsForVerdict
                           ? "Чтобы судить о значимости разницы, нужно не меньше " + runs +
                                 " прогонов с каждой стороны (quorvel-cli --json --repeat " + runs +
                                 "); пока показано только отношение медиан."
                           : "Проверка: двусторонний U-критерий Манна — Уитни по отдельным "
                             "прогонам, уровень 5 %.",
                       columns);
}

}  // namespace

// The least number of runs, the significance level and the exit codes are typed out in this text,
// so a change to kRunsForVerdict or to the exit statuses has to be repeated here by hand.
std::string compareUsage() {
    return "Использование: quorvel-cli compare [ПАРАМЕТРЫ] A.json B.json\n"
           "Сравнение двух результатов quorvel-cli --json (лучше с --repeat 5 и больше): для\n"
           "каждой оценки медианы, отношение B/A и вывод — «B быстрее», «B медленнее» или\n"
           "«нет значимой разницы» по двустороннему U-критерию Манна — Уитни на уровне 5 %,\n"
           "когда с каждой стороны не меньше 5 прогонов; иначе только отношение.\n"
           "\n"
           "  --fail-if-slower ПРОЦЕНТ  код возврата 4, если B значимо медленнее A больше\n"
           "                            чем на ПРОЦЕНТ хотя бы по одной оценке; 7, если\n"
           "                            прогонов меньше 5 с какой-либо стороны\n"
           "  -h, --help                эта справка\n"
           "\n"
           "Код возврата: 0 — готово, 2 — неверная командная строка, 4 — B медленнее\n"
           "допустимого (--fail-if-slower), 5 — файл не прочитать или это не результат,\n"
           "6 — вывод потерян, 7 — --fail-if-slower не проверить: мало прогонов.\n"
           "\n"
           "Рядом с каждым файлом — узел и время прогона; отдельные строки говорят, если\n"
           "у A и B разные модели ЦП или версии Quorvel и если условия прогона могли\n"
           "исказить оценки (cpu_busy, cpu_shared, cpu_stolen, core_contended,\n"
           "frequency_low, frequency_changed, throttled, migrated). У результатов\n"
           "с --clean сравниваются только учтённые прогоны, отложенные — строкой.\n"
           "Управляющие символы прочитанного из файлов текста показаны как «?».\n";
}

// Nothing goes to standard output until both files have been read, so a file error leaves no
// half-made comparison behind.
int runCompareCommand(int argc, char* argv[], const Console& console) {
    CompareOptions options;
    const CommandLineCheck line = parse(argc, argv, options);
    if (const auto status = endBeforeWork(console, "compare", line, options.help, compareUsage()))
        return *status;

    Result a, b;
    // A is read before B and the first failure ends the command; when both files are bad, only A
    // is named.
    for (auto [path, result] : {std::pair{&options.pathA, &a}, std::pair{&options.pathB, &b}}) {
        try {
            *result = readValidResultFile(*path);
        } catch (const ResultError& error) {
            console.err << fileLine("quorvel-cli compare", *path, error.what()) << '\n';
            return kExitUnreadableFile;
        }
    }

    const Comparison comparison = compareResults(a, b);
    printComparison(console.out, options, a, b, comparison, console.columns);
    // Checked after the comparison is printed, so the medians and ratios are there to read even
    // when the gate cannot be judged.
    if (options.failIfSlower &&
        (comparison.runsA < kRunsForVerdict || comparison.runsB < kRunsForVerdict)) {
        // A gate that passes because it could not look would let any slowdown through.
        console.err << "quorvel-cli compare: --fail-if-slower не проверить: прогонов у A "
                    << comparison.runsA << ", у B " << comparison.runsB << ", нужно не меньше "
                    << kRunsForVerdict << " с каждой стороны (--repeat " << kRunsForVerdict
                    << ")\n";
        return printedStatus(console, kExitUncheckable, "quorvel-cli compare");
    }
    // The limit is dereferenced only if it was given, and at this point both sides are known to
    // have enough runs for it.
    const bool fail = options.failIfSlower && slowerBeyond(comparison, *options.failIfSlower);
    if (fail)
        console.out << wrappedText("B медленнее A больше чем на " +
                                       medianText(*options.failIfSlower) + " % (--fail-if-slower).",
                                   console.columns);
    // The status is settled after the last write to console.out, the line about the limit
    // included.
    return printedStatus(console, fail ? kExitSlower : kExitFinished, "quorvel-cli compare");
}
