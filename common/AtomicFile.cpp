#include "common/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "common/FileDescriptor.h"
#include "common/FileWrite.h"
#include "common/SystemMessage.h"

namespace {

// In Russian, as the results file's reasons are, with the system's own message.
// error is the errno at the call unless given.
std::string reason(const char* what, int error = errno) {
    return std::string(what) + ": " + systemMessage(error);
}

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& path, const std::string& contents) {
    const std::filesystem::path directory =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A hidden name of our own, created exclusively, with the permissions a new file would get.
    std::random_device seed;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name(1, '.');
        name.append(path.filename().string()).append(1, '.');
        name.append(std::to_string(seed())).append(".tmp");
        temporary = directory / name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return reason("не удалось создать временный файл рядом с ним");
    }
    if (fd < 0) return reason("не удалось создать временный файл рядом с ним");
    FileDescriptor file(fd);

    std::string failure;
    if (const int error = writeAll(file.get(), contents); error != 0)
        failure = reason("не удалось записать", error == kShortWrite ? EIO : error);
    else if (::fsync(file.get()) != 0)
        failure = reason("не удалось сбросить на диск");
    else if (::close(file.release()) != 0)
        failure = reason("не удалось закрыть");
    else if (::rename(temporary.c_str(), path.c_str()) != 0)
        failure = reason("не удалось заменить им файл");
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    // The rename itself lasts once the directory is on disk; the file is whole either way.
    syncDirectory(directory);
    return {};
}
