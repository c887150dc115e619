#include "log/LockedResultsFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>

#include "common/FileRead.h"
#include "common/LockedFile.h"

namespace {

// Quorvel's writers hold their lock for one record and its flush to disk.
constexpr int kLockAttempts = 200;
constexpr std::chrono::milliseconds kLockPause{10};
constexpr std::uint64_t kLockSeconds = kLockAttempts * kLockPause.count() / 1000;  // 2

}  // namespace

LockedResultsFile::LockedResultsFile(const std::string& path) : path_(path) {
    using Kind = FileFailure::Kind;
    OpenedRegularFile opened = openRegularFile(path, O_RDONLY);
    if (!opened.opened()) fail(opened.failure);
    fd_ = std::move(opened.fd);
    const int error = lockFile(fd_.get(), FileLock::Shared, kLockAttempts, kLockPause);
    if (error == EWOULDBLOCK) fail({.kind = Kind::Busy, .limit = kLockSeconds});
    if (error != 0) fail({.kind = Kind::LockFailed, .error = error});
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) fail({.kind = Kind::StatFailed, .error = errno});
    size_ = static_cast<std::uint64_t>(status.st_size);
}

BlockSource LockedResultsFile::blocksFrom(std::uint64_t offset) {
    return [this, offset](std::string& buffer) mutable {
        if (offset >= size_) return false;
        const std::size_t before = buffer.size();
        if (const int error = readRange(
                fd_.get(), offset, std::min<std::uint64_t>(kBlockBytes, size_ - offset), buffer))
            fail({.kind = FileFailure::Kind::ReadFailed, .error = error});
        offset += buffer.size() - before;
        return buffer.size() > before;
    };
}

void LockedResultsFile::fail(const FileFailure& failure) {
    fd_.reset();
    throw RecordReadError(failure, path_);
}
