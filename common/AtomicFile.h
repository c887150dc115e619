#pragma once

#include <filesystem>
#include <string>

#include "common/FileFailure.h"

// Replaces path's contents with contents as one step: written to a new file in the same
// directory, flushed to disk, then renamed over path. A reader sees the old file or the whole
// new one, never a part; on failure path is untouched and no temporary file is left.
//
// Only a regular file is replaced, or a missing one created. Anything else at path is refused
// and left as it is: a symbolic link is not followed (another user's link must not make us
// overwrite what it points to), and a device, a FIFO or a socket is not turned into a file.
// The new file is a new file: it is the writer's, with the mode that the umask gives a new
// file, whatever the old one had; a second hard link to the old file keeps the old contents.
// A refusal is the failure NotRegularFile; any other failure leaves path untouched as well.
FileOutcome writeFileAtomically(const std::filesystem::path& path, const std::string& contents);
