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
constexpr std::chrono::milliseconds kLockPause{10};  // 200 times: two seconds

}  // namespace

LockedResultsFile::LockedResultsFile(const std::string& path) : path_(path) {
    using Code = RecordReadError::Code;
    using Failure = OpenedRegularFile::Failure;
    OpenedRegularFile opened = openRegularFile(path, O_RDONLY);
    switch (opened.failure) {
        case Failure::None:
            break;
        case Failure::NotRegularFile:
            fail(Code::NotRegularFile, 0);
        case Failure::OpenFailed:
            fail(Code::OpenFailed, opened.error);
        case Failure::StatFailed:
            fail(Code::ReadFailed, opened.error);
    }
    fd_ = std::move(opened.fd);
    const int error = lockFile(fd_.get(), FileLock::Shared, kLockAttempts, kLockPause);
    if (error == EWOULDBLOCK) fail(Code::Busy, 0);
    if (error != 0) fail(Code::ReadFailed, error);
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) fail(Code::ReadFailed, errno);
    size_ = static_cast<std::uint64_t>(status.st_size);
}

BlockSource LockedResultsFile::blocksFrom(std::uint64_t offset) {
    return [this, offset](std::string& buffer) mutable {
        if (offset >= size_) return false;
        const std::size_t before = buffer.size();
        if (const int error = readRange(
                fd_.get(), offset, std::min<std::uint64_t>(kBlockBytes, size_ - offset), buffer))
            fail(RecordReadError::Code::ReadFailed, error);
        offset += buffer.size() - before;
        return buffer.size() > before;
    };
}

void LockedResultsFile::fail(RecordReadError::Code code, int error) {
    fd_.reset();
    throw RecordReadError(code, error, path_);
}
