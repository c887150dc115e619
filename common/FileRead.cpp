#include "common/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "common/LockedFile.h"
#include "common/PrintableText.h"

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

std::string fileLine(std::string_view program, std::string_view path, std::string_view reason) {
    std::string line(program);
    line.append(": ").append(printableText(path)).append(": ").append(printableText(reason));
    return line;
}

FileOutcome readWholeRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes) {
    using Kind = FileFailure::Kind;
    const OpenedRegularFile opened = openRegularFile(path, O_RDONLY);
    if (!opened.opened()) return opened.failure;
    struct stat status {};
    if (fstat(opened.fd.get(), &status) != 0)
        return FileFailure{.kind = Kind::StatFailed, .error = errno};
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // Refused before a byte is read: a sparse file of any length costs nothing.
    if (size > limit) return FileFailure{.kind = Kind::TooLarge, .limit = limit};
    // Only the size taken now is read, however much a writer adds meanwhile.
    if (const int error = readRange(opened.fd.get(), 0, size, bytes))
        return FileFailure{.kind = Kind::ReadFailed, .error = error};
    return {};
}
