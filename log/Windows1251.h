#pragma once

#include <string>
#include <string_view>

// The results file's code page. Windows-1251 leaves one byte (0x98) without a character: read
// back, it becomes U+FFFD so that a damaged byte never costs the rest of a text.
std::string windows1251ToUtf8(std::string_view bytes);
