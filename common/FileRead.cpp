#include "common/FileRead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

// A pipe or a file of unknown length grows the text by this much a read.
constexpr std::uint64_t kReadChunk = 65536;

// read(to, size, done) reads the next bytes after `done` of them.
template <typename Read>
int readInto(std::string& bytes, std::uint64_t count, std::uint64_t chunk, const Read& read) {
    for (std::uint64_t done = 0; done < count;) {
        const auto size = static_cast<std::size_t>(std::min(count - done, chunk));
        const std::size_t start = bytes.size();
        bytes.resize(start + size);
        const ssize_t got = read(bytes.data() + start, size, done);
        const int error = errno;
        bytes.resize(start + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got == 0) break;
        if (got < 0 && error == EINTR) continue;
        if (got < 0) return error;
        done += static_cast<std::uint64_t>(got);
    }
    return 0;
}

}  // namespace

int readToEnd(int fd, std::string& bytes) {
    return readInto(
        bytes, std::numeric_limits<std::uint64_t>::max(), kReadChunk,
        [fd](char* to, std::size_t size, std::uint64_t) { return ::read(fd, to, size); });
}

int readRange(int fd, std::uint64_t offset, std::uint64_t count, std::string& bytes) {
    // The size is known: one read into one allocation, as long as the file keeps it.
    return readInto(bytes, count, count,
                    [fd, offset](char* to, std::size_t size, std::uint64_t done) {
                        return ::pread(fd, to, size, static_cast<off_t>(offset + done));
                    });
}
