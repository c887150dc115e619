#pragma once

#include <cstdint>
#include <string>

// Reading a file's bytes into memory. Both return 0, or the errno of the read that failed, with
// the bytes that came before it already appended; a read interrupted by a signal is repeated.

// Appends what fd gives from where it stands to its end, with read(): a pipe serves as well.
int readToEnd(int fd, std::string& bytes);

// Appends count bytes of fd from offset, with pread(), so that the descriptor's own offset
// stays where it was; fewer where the file ends first (cut short since its size was taken).
int readRange(int fd, std::uint64_t offset, std::uint64_t count, std::string& bytes);
