#include "cli/Options.h"

#include <getopt.h>

#include <algorithm>
#include <vector>

#include "bench/ReferenceProcessors.h"
#include "cli/RunOptions.h"
#include "common/ParseNumber.h"
#include "common/Quoted.h"

namespace {

// getopt_long gives each option its place in the table, past the range of the short options'
// letters.
constexpr int kFirstId = 256;

std::vector<option> longOptions() {
    std::vector<option> all;
    for (const RunOption& o : runOptions())
        all.push_back({o.name, o.value.empty() ? no_argument : required_argument, nullptr,
                       kFirstId + static_cast<int>(all.size())});
    all.push_back({nullptr, 0, nullptr, 0});
    return all;
}

// The leading ':' makes getopt_long tell a missing value from an unknown option.
std::string shortOptions() {
    std::string letters = ":";
    for (const RunOption& o : runOptions())
        if (o.letter != 0) letters += o.letter;
    return letters;
}

const RunOption* optionOf(int id) {
    const std::span<const RunOption> all = runOptions();
    if (id >= kFirstId && id < kFirstId + static_cast<int>(all.size())) return &all[id - kFirstId];
    const auto lettered =
        std::find_if(all.begin(), all.end(), [id](const RunOption& o) { return o.letter == id; });
    return id != 0 && lettered != all.end() ? &*lettered : nullptr;
}

// getopt_long accepts any unambiguous abbreviation; this names the options that an ambiguous
// one could mean, in alphabetical order.
std::string candidates(std::string_view argument) {
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::vector<std::string_view> meant;
    for (const RunOption& o : runOptions())
        if (std::string_view(o.name).starts_with(name)) meant.emplace_back(o.name);
    if (meant.size() < 2) return {};
    std::sort(meant.begin(), meant.end());
    std::string found;
    for (const std::string_view m : meant)
        found += (found.empty() ? "--" : ", --") + std::string(m);
    return found;
}

// Tells apart the faults that getopt_long reports alike as '?'. shortOption is optopt: the letter
// of an unknown short option, 0 for a long one that is unknown or ambiguous, and the option's own
// code when a value was given to one that takes none, as in --json=1.
std::string unknownOption(std::string_view argument, int shortOption) {
    if (!argument.starts_with("--"))
        return "неизвестный параметр «-" + std::string(1, static_cast<char>(shortOption)) + "»";
    const std::string meant = candidates(argument);
    if (!meant.empty())
        return "неоднозначный параметр " + quotedArgument(argument) + " (" + meant + ")";
    if (shortOption != 0)
        return "параметр " + quotedArgument(argument.substr(0, argument.find('='))) +
               " не принимает значения";
    return "неизвестный параметр " + quotedArgument(argument);
}

// --cpu, --each-cpu and --threads each say where the kernels run, and the last two make runs
// of their own kind.
CommandLineCheck placementConflict(const CliOptions& options) {
    const int chosen =
        int{options.cpu.has_value()} + int{options.eachCpu} + int{options.threads.has_value()};
    if (chosen > 1)
        return CommandLineCheck::bad("--cpu, --each-cpu и --threads исключают друг друга");
    // --clean chooses how many runs to make by what they meet, --repeat says how many outright.
    if (options.clean > 0 && options.repeat > 1)
        return CommandLineCheck::bad("--clean и --repeat исключают друг друга");
    if (options.clean > 0 && (options.eachCpu || options.threads))
        return CommandLineCheck::bad(std::string(options.eachCpu ? "--each-cpu" : "--threads") +
                                     " не сочетается с --clean");
    if (options.repeat > 1 && (options.eachCpu || options.threads))
        return CommandLineCheck::bad(std::string(options.eachCpu ? "--each-cpu" : "--threads") +
                                     " не сочетается с --repeat");
    return CommandLineCheck::good();
}

}  // namespace

std::optional<std::size_t> findReference(std::string_view text) {
    // Text that parses as a number is an index and is not tried as a name, so one past the end
    // gives nullopt at once.
    if (const auto index = parseNumber<std::size_t>(text))
        return *index < kReferenceProcessors.size() ? index : std::nullopt;
    for (std::size_t i = 0; i < kReferenceProcessors.size(); ++i)
        if (kReferenceProcessors[i].name == text) return i;
    return std::nullopt;
}

namespace {

// Reads the options into read, up to the first that is bad.
CommandLineCheck readOptions(int argc, char* argv[], OptionsRead& read) {
    const std::vector<option> all = longOptions();
    const std::string letters = shortOptions();
    opterr = 0;  // the messages below replace getopt's own
    optind = 0;  // a full restart of getopt, for a second command line in the same process
    for (;;) {
        const int id = getopt_long(argc, argv, letters.c_str(), all.data(), nullptr);
        if (id == -1) return CommandLineCheck::good();
        // For a long option the element just consumed is the one at fault.
        const std::string_view argument = argv[optind - 1];
        if (id == ':')
            return CommandLineCheck::bad("параметру " + quotedArgument(argument) +
                                         " нужно значение");
        const RunOption* taken = optionOf(id);
        if (taken == nullptr) return CommandLineCheck::bad(unknownOption(argument, optopt));
        if (CommandLineCheck check = taken->take(read, optarg); !check.isGood()) return check;
    }
}

}  // namespace

ParsedOptions parseOptions(int argc, char* argv[]) {
    OptionsRead read;
    ParsedOptions parsed;
    parsed.check = readOptions(argc, argv, read);
    parsed.options = read.options;
    if (!parsed.check.isGood()) return parsed;
    parsed.options.format = read.format.value_or(OutputFormat::Text);
    if (optind < argc)
        parsed.check = CommandLineCheck::bad("лишний аргумент " + quotedArgument(argv[optind]));
    else
        parsed.check = placementConflict(parsed.options);
    return parsed;
}
