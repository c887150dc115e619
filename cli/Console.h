#pragma once

#include <ostream>

// Where the console writes: the report on out; progress, warnings and errors on err, with a
// progress bar when err is a terminal.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
};
