#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a message names a piece of the command line: in «», at most kQuotedCharacters characters
// of it (a longer one is cut, and "…" ends it), shown as printableText shows what was read, so
// that the message stays one line and cannot steer the terminal.
inline constexpr std::size_t kQuotedCharacters = 60;
std::string quotedArgument(std::string_view text);
