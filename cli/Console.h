#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

// Where the console writes: the report on out, its text fitted to columns characters a line,
// its bars drawn with block characters where out's character set has them; progress, warnings
// and errors on err, with a progress bar when err is a terminal.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
    std::size_t columns = 80;
    bool blocks = true;
};

// What was printed must have reached standard output: status once out is flushed, or
// kExitOutputLost with a line on err that who (the program, or "quorvel-cli COMMAND") says.
int printedStatus(const Console& console, int status, std::string_view who = "quorvel-cli");
