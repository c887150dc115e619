#pragma once

#include <string>
#include <string_view>

// The results file's code page. Windows-1251 leaves one byte (0x98) without a character: read
// back, it becomes U+FFFD so that a damaged byte never costs the rest of a text.
std::string windows1251ToUtf8(std::string_view bytes);
// The same appended to out, so that a reader of many lines reuses one buffer.
void appendWindows1251AsUtf8(std::string_view bytes, std::string& out);
// The text in Windows-1251, or an exception where it has characters the code page lacks: for
// the fixed texts that a reader looks for in the file's own bytes.
std::string fixedTextInWindows1251(std::string_view utf8);
