#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "cli/Console.h"

// The commands beside the benchmark run, "quorvel-cli NAME ...". A new command is a file in
// cli/commands/ with a function of the CommandRun form and its row in Commands.cpp; the
// console's usage and dispatch follow from the table, and the command-line fuzzer takes its
// commands from it.

// Runs the command on its own command line, argv[0] being its name; returns the exit status
// (ExitStatus.h).
using CommandRun = int (*)(int argc, char* argv[], const Console& console);

struct Command {
    std::string_view name;
    CommandRun run;
    std::string_view arguments;  // what follows its name in the console's usage
    std::string_view summary;    // what the console's usage says of it, in lines of the usage
};

// In the order that the usage names them.
std::span<const Command> commands();

// The command that argv[1] names, run on the rest of the command line: its exit status, or
// nothing when argv[1] names no command.
std::optional<int> runCommand(int argc, char* argv[], const Console& console);
