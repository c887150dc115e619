#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/FileFailure.h"

// Reading a file's bytes into memory. Both return 0, or the errno of the read that failed, with
// the bytes that came before it already appended; a read interrupted by a signal is repeated.

// Appends what fd gives from where it stands to its end, with read(): a pipe serves as well.
int readToEnd(int fd, std::string& bytes);

// Appends count bytes of fd from offset, with pread(), so that the descriptor's own offset
// stays where it was; fewer where the file ends first (cut short since its size was taken).
int readRange(int fd, std::uint64_t offset, std::uint64_t count, std::string& bytes);

// The one line a command writes about a file it could not use: "PROGRAM: FILE: REASON". The
// file's name and the reason, which may quote what was read, are shown as printableText shows
// them, so that neither can steer the terminal or break the line.
std::string fileLine(std::string_view program, std::string_view path, std::string_view reason);

// Reads the whole of a file that comes from outside (another machine, another user): only a
// regular file of at most `limit` bytes, opened as openRegularFile opens it, so that a FIFO
// cannot hang the reader and a device cannot fill its memory. The bytes go into `bytes`.
// std::bad_alloc may escape.
FileOutcome readWholeRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes);
