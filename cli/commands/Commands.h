#pragma once

#include <optional>

#include "cli/Console.h"

// The commands beside the benchmark run: "quorvel-cli history ..." and "quorvel-cli compare
// ...", "quorvel-cli report ...". Returns the command's exit status, or nothing when argv[1] names
// no command.
std::optional<int> runCommand(int argc, char* argv[], const Console& console);
