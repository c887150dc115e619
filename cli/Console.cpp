/*
 * Flushes before testing the stream, since a buffered write may fail only then.
 */
#include "cli/Console.h"

#include "cli/ExitStatus.h"

int printedStatus(const Console& console, int status, std::string_view who) {
    console.out.flush();
    if (console.out) return status;
    console.err << who << ": не удалось вывести результат\n";
    return kExitOutputLost;
}
