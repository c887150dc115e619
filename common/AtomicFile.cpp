#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "common/FileDescriptor.h"
#include "common/FileWrite.h"

namespace {

using Kind = FileFailure::Kind;

// error is the errno at the call unless given.
FileFailure failed(Kind kind, int error = errno) {
    return {.kind = kind, .error = error};
}

}  // namespace

FileOutcome writeFileAtomically(const std::filesystem::path& path, const std::string& contents) {
    // The name itself, not what it may point to: a link is refused, never followed. Between
    // this look and the rename another entry may take the name; rename(2) replaces the
    // directory entry as it then is and never follows a link there, so a link planted in
    // between is replaced, and what it points to is untouched. A FIFO or a device is never
    // opened, so none can block the write or receive it. (In a sticky directory such as /tmp
    // anyone but root fails to rename over another user's entry, and the write fails.)
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode))
            return FileFailure{.kind = Kind::NotRegularFile, .type = target.st_mode};
    } else if (errno != ENOENT) {
        return failed(Kind::StatFailed);
    }

    const std::filesystem::path directory =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A hidden name of our own, created exclusively (O_EXCL fails on any entry of that name, a
    // dangling link included; O_NOFOLLOW says so once more), with the permissions a new file
    // would get.
    std::random_device seed;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name(1, '.');
        name.append(path.filename().string()).append(1, '.');
        name.append(std::to_string(seed())).append(".tmp");
        temporary = directory / name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failed(Kind::TemporaryFailed);
    }
    if (fd < 0) return failed(Kind::TemporaryFailed);
    FileDescriptor file(fd);

    FileOutcome failure;
    if (const int error = writeAll(file.get(), contents); error == kShortWrite)
        failure = failed(Kind::ShortWrite, 0);
    else if (error != 0)
        failure = failed(Kind::WriteFailed, error);
    else if (::fsync(file.get()) != 0)
        failure = failed(Kind::SyncFailed);
    else if (::close(file.release()) != 0)
        failure = failed(Kind::CloseFailed);
    else if (::rename(temporary.c_str(), path.c_str()) != 0)
        failure = failed(Kind::RenameFailed);
    if (!failure.done()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    // The rename itself lasts once the directory is on disk; the file is whole either way.
    syncDirectory(directory);
    return {};
}
