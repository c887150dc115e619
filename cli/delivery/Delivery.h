#pragma once

#include "cli/Console.h"
#include "cli/Options.h"
#include "result/Result.h"

// Where a finished result goes: standard output in the chosen format, and besides that the
// JSON file of --output and the Pushgateway of --push. A file or a push that fails is a
// warning on err that names the reason; the result stays on standard output. An --output that
// names something other than a regular file (a symbolic link, a device, a FIFO, a directory)
// is refused with a line on err and left as it is. Returns false when standard output could
// not take the result or --output was refused: the result is lost (kExitOutputLost).
bool deliverResult(const CliOptions& options, const Result& result, const Console& console);
