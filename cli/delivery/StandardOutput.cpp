/*
 * Writes text with an UnconvertedOutput in place for programs, ending it before the flush whose
 * result is reported.
 */
#include "cli/delivery/StandardOutput.h"

#include <optional>

#include "cli/terminal/OutputCharset.h"

bool printOnStandardOutput(const Console& console, const std::string& text, bool forPrograms) {
    {
        std::optional<UnconvertedOutput> utf8;
        if (forPrograms) utf8.emplace(console.out);
        console.out << text;
    }
    console.out.flush();
    return static_cast<bool>(console.out);
}
