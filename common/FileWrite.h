#pragma once

#include <filesystem>
#include <string_view>

// Writing a file's bytes so that they last. Each returns 0, or the errno that says why not.

// Writes all of bytes to fd, a write interrupted by a signal repeated. A write that takes
// nothing without an error gives kShortWrite, where a loop would otherwise wait for ever.
inline constexpr int kShortWrite = -1;
int writeAll(int fd, std::string_view bytes);

// Puts a directory on disk, and with it the names of the files just created or renamed in it.
// A directory that cannot be opened for it (no read permission) or a file system that cannot
// sync one is taken at its word: 0.
int syncDirectory(const std::filesystem::path& directory);
