#pragma once

#include <string>
#include <string_view>

// Text that came from a file or from another machine (a date in "Quorvel.txt", a host name or
// a CPU model in a result), fit to print on a terminal: every control character, C0, DEL and
// C1 (U+0080 to U+009F, judged on the decoded character, never on a byte), is shown as "?", and
// so is every byte that is no part of a well-formed UTF-8 character. Nothing read can then
// clear the screen, retitle the terminal or forge a line of its own.
std::string printableText(std::string_view utf8);

// Text for a format that programs read (JSON, Prometheus's exposition), which must be UTF-8:
// every byte that is no part of a well-formed character becomes U+FFFD, as the JSON writer's
// replacement does. Control characters stay; each format escapes what it must.
std::string wellFormedUtf8(std::string_view text);
