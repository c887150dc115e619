#include "common/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

namespace {

using Failure = OpenedRegularFile::Failure;

bool mayOpen(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);  // a directory is refused once open, or by open()
}

}  // namespace

OpenedRegularFile openRegularFile(const std::string& path, int flags, mode_t mode) {
    struct stat status {};
    // A name that is missing or cannot be looked at is left for open() to report.
    if (stat(path.c_str(), &status) == 0 && !mayOpen(status.st_mode))
        return {.failure = Failure::NotRegularFile};

    FileDescriptor fd(open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    // ENXIO: a FIFO without a reader, or a socket, has taken the name since the stat.
    if (!fd.valid() && errno == ENXIO) return {.failure = Failure::NotRegularFile};
    if (!fd.valid()) return {.failure = Failure::OpenFailed, .error = errno};
    if (fstat(fd.get(), &status) != 0) return {.failure = Failure::StatFailed, .error = errno};
    if (!S_ISREG(status.st_mode)) return {.failure = Failure::NotRegularFile};
    // Reads and writes of a regular file never block; the flag only served the open.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return {.fd = std::move(fd)};
}

int lockFile(int fd, FileLock kind, int attempts, std::chrono::milliseconds pause) {
    const int operation = (kind == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    for (int attempt = 0;; ++attempt) {
        if (flock(fd, operation) == 0) return 0;
        if (errno == EOPNOTSUPP || errno == ENOLCK || errno == ENOSYS) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (attempt == attempts) return EWOULDBLOCK;
        std::this_thread::sleep_for(pause);
    }
}
