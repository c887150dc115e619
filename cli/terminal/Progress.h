#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <unistd.h>

#include "bench/BenchmarkRun.h"
#include "cli/terminal/Terminal.h"

// The progress of runs on the terminal, the console's progress window: on a terminal one line
// with a bar, redrawn in place and cleared when the run's kernels are done; in a pipe or a file
// one plain line for each score instead, since carriage returns would only garble a log.
// Re-runs and accepted runs are lines of their own in both forms.
// The bar's line is kept within the terminal's width, read again at every redraw: a line that
// wrapped could not be cleared in place.
class Progress {
public:
    using Columns = std::function<std::size_t()>;
    Progress(
        std::ostream& out, bool bar,
        Columns columns = [] { return terminalColumns(STDERR_FILENO); })
        : out_(out), bar_(bar), columns_(std::move(columns)) {}

    void show(std::uint8_t k);
    void setPosition(int position);  // 0 to 3
    void hide();
    void score(Kernel kernel, const std::string& text);  // while shown
    void rerun(std::uint8_t k);
    // number counts from 1 of count runs.
    void accepted(std::uint8_t k, long double seconds, unsigned number, unsigned count);
    void flush() { out_.flush(); }

private:
    void draw();

    std::ostream& out_;
    bool bar_;
    Columns columns_;
    bool shown_ = false;
    std::uint8_t k_ = 0;
    int position_ = 0;
};
