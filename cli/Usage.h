#pragma once

#include <cstddef>
#include <string>

// The width of the usage's second column, which its longest lines fill: what an option or a
// command is for, wrapped by hand in the tables or, where a text is made, by wrappedText.
inline constexpr std::size_t kUsageHelpWidth = 64;

// quorvel-cli --help: the command lines of the run and of the commands, the options, the
// commands and the exit statuses, each from its table.
std::string usage();
