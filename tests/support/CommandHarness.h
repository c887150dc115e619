#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Console.h"
#include "cli/commands/Commands.h"
#include "tests/support/Outcome.h"

// The console a test prints on, but for its two streams, which the harness keeps. Unless the
// test says otherwise it is what a pipe gets: 80 columns that may hold block characters, and no
// progress bar, since err is no terminal.
struct TestConsole {
    std::size_t columns = 80;
    bool blocks = true;
    bool errIsTerminal = false;
};

// Runs work, an int(const Console&), on a console whose streams the test reads afterwards.
template <typename Work>
Outcome printedBy(Work&& work, TestConsole shape = {}) {
    std::ostringstream out, err;
    const int status = std::forward<Work>(work)(
        Console{out, err, shape.errIsTerminal, shape.columns, shape.blocks});
    return {status, out.str(), err.str()};
}

// A command line as main gets it, over copies of its words: getopt may permute argv.
class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> words) : words_(std::move(words)) {
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// One of the console's commands with the command line that `quorvel-cli NAME ARGUMENTS...` gives
// it, its name first; a fixture holds one, so that its tests name only the arguments:
//   const CommandRunner run{runCompareCommand, "compare"};
//   const Outcome outcome = run({"a.json", "b.json"}, {.columns = 60});
class CommandRunner {
public:
    CommandRunner(CommandRun command, std::string name, TestConsole shape = {})
        : command_(command), name_(std::move(name)), shape_(shape) {}

    // On the console the runner was made with.
    Outcome operator()(const std::vector<std::string>& arguments) const {
        return (*this)(arguments, shape_);
    }

    Outcome operator()(const std::vector<std::string>& arguments, TestConsole shape) const {
        std::vector<std::string> words{name_};
        words.insert(words.end(), arguments.begin(), arguments.end());
        CommandLine line(std::move(words));
        return printedBy(
            [&](const Console& console) { return command_(line.argc(), line.argv(), console); },
            shape);
    }

private:
    CommandRun command_;
    std::string name_;
    TestConsole shape_;
};
