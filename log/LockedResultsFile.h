#pragma once

#include <cstdint>
#include <string>

#include "common/FileDescriptor.h"
#include "log/LineSplitter.h"
#include "log/RecordReadError.h"

// The results file open for reading and held under a shared lock until destroyed, so that
// Quorvel's writers never add a record halfway through a read. Only a regular file is read: it
// is opened without blocking (a FIFO without a writer would otherwise hang the reader). A
// writer that holds the lock for more than two seconds makes the open fail as busy; on a file
// system without locks the file is read unlocked, as the writers then write it. Throws
// RecordReadError.
class LockedResultsFile {
public:
    explicit LockedResultsFile(const std::string& path);

    // The size once locked: no Quorvel writer adds to it while the lock is held.
    std::uint64_t size() const { return size_; }

    // The bytes from offset to the size the file had when locked, kBlockBytes at a time; fewer
    // where a program that does not lock has cut the file short since.
    BlockSource blocksFrom(std::uint64_t offset);

private:
    [[noreturn]] void fail(const FileFailure& failure);

    std::string path_;
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};
