#include "common/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

namespace {

using Kind = FileFailure::Kind;

bool mayOpen(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);  // a directory is refused once open, or by open()
}

OpenedRegularFile notRegular(mode_t type) {
    return {.failure = {.kind = Kind::NotRegularFile, .type = type}};
}

OpenedRegularFile failed(Kind kind, int error) {
    return {.failure = {.kind = kind, .error = error}};
}

}  // namespace

OpenedRegularFile openRegularFile(const std::string& path, int flags, mode_t mode) {
    struct stat status {};
    // A name that is missing or cannot be looked at is left for open() to report.
    if (stat(path.c_str(), &status) == 0 && !mayOpen(status.st_mode))
        return notRegular(status.st_mode);

    FileDescriptor fd(open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    // ENXIO: a FIFO without a reader, or a socket, has taken the name since the stat; another
    // look names which, for the reason's words alone.
    if (!fd.valid() && errno == ENXIO)
        return notRegular(stat(path.c_str(), &status) == 0 ? status.st_mode : 0);
    if (!fd.valid()) return failed(Kind::OpenFailed, errno);
    if (fstat(fd.get(), &status) != 0) return failed(Kind::StatFailed, errno);
    if (!S_ISREG(status.st_mode)) return notRegular(status.st_mode);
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
