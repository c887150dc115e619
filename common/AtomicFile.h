#pragma once

#include <filesystem>
#include <string>

// Replaces path's contents with contents as one step: written to a new file in the same
// directory, flushed to disk, then renamed over path. A reader sees the old file or the whole
// new one, never a part; on failure path is untouched and no temporary file is left.
// Returns empty on success, or the reason.
std::string writeFileAtomically(const std::filesystem::path& path, const std::string& contents);
