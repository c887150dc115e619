/*
 * Loops over write() until all bytes are taken, and fsyncs a directory through a descriptor opened
 * just for that.
 */
#include "common/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/FileDescriptor.h"

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return kShortWrite;
        // A short write is normal: if 4 of 10 bytes are taken, the next round offers the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int syncDirectory(const std::filesystem::path& directory) {
    // A bare file name has an empty parent path, which means the current directory.
    const FileDescriptor fd(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return 0;
    int result;
    do {
        result = ::fsync(fd.get());
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
    return 0;
}
