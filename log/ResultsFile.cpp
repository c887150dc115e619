#include "log/ResultsFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/RecordLabels.h"

namespace {

using Outcome = AppendStatus::Outcome;

// Formats the wall clock's current local time with a format of the LC_TIME locale.
std::string formatNow(locale_t locale, const char* format) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[128];
    const std::size_t length = strftime_l(text, sizeof text, format, &local, locale);
    return std::string(text, length);
}

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

Converter openConverter(const char* to) {
    const iconv_t converter = iconv_open(to, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 std::strerror(errno));
    return Converter(converter, iconv_close);
}

// Converts the whole text, or stops at the first character that has no form in the target.
bool convert(iconv_t converter, const std::string& utf8, std::string& out) {
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
}

// A character that Windows-1251 lacks is transliterated, or becomes "?", rather than costing
// the record.
std::string toWindows1251(const std::string& utf8) {
    const Converter converter = openConverter("WINDOWS-1251//TRANSLIT");
    std::string out;
    if (!convert(converter.get(), utf8, out))
        throw std::runtime_error(std::string("text has no Windows-1251 form: ") +
                                 std::strerror(errno));
    return out;
}

bool hasWindows1251Form(const std::string& utf8) {
    const Converter converter = openConverter("WINDOWS-1251");
    std::string out;
    return convert(converter.get(), utf8, out);
}

// The locale's text for one field of the stamp, or the C locale's where the locale has none
// or Windows-1251 could not keep it.
std::string stampField(locale_t locale, const char* format) {
    std::string text = formatNow(locale, format);
    if (text.empty() || !hasWindows1251Form(text)) {
        const locale_t c = newlocale(LC_TIME_MASK, "C", nullptr);
        text = formatNow(c, format);  // C's %x is %m/%d/%y, its %X %H:%M:%S
        freelocale(c);
    }
    return text;
}

int retryOnSignal(const auto& call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Quorvel's writers hold the lock only while they write one record, so a lock held longer
// than this belongs to something else; the append gives up rather than hang the program.
constexpr int kLockAttempts = 500;
constexpr long kLockPauseNanoseconds = 10'000'000;

int lockExclusive(int fd) {
    for (int attempt = 0;; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        // A file system without locks still takes the record, unshared.
        if (errno == EOPNOTSUPP || errno == ENOLCK || errno == ENOSYS) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (attempt == kLockAttempts) return EWOULDBLOCK;
        const timespec pause{0, kLockPauseNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

bool isOpenable(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);  // a directory fails at open() with EISDIR
}

struct OpenedFile {
    int fd = -1;
    bool created = false;  // by this append
    off_t length = 0;      // before this append, read under the lock
    AppendStatus failure;  // when fd < 0
};

// A removed or replaced file is opened again a few times; more would mean that something
// keeps replacing it.
constexpr int kOpenAttempts = 8;

OpenedFile openLocked(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    OpenedFile file;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        struct stat named {};
        // Opening a device can do something of its own, so nothing but a file is opened.
        if (stat(path.c_str(), &named) == 0 && !isOpenable(named.st_mode))
            return {.failure = {Outcome::NotRegularFile}};

        file.created = false;
        file.fd = open(path.c_str(), kFlags);
        if (file.fd < 0 && errno == ENOENT) {
            file.fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (file.fd < 0 && errno == EEXIST) continue;  // another writer was first
            file.created = file.fd >= 0;
        }
        // ENXIO: a FIFO without a reader, or a socket, has taken the name since the stat.
        if (file.fd < 0 && errno == ENXIO) return {.failure = {Outcome::NotRegularFile}};
        if (file.fd < 0) return {.failure = {Outcome::OpenFailed, errno}};

        struct stat opened {};
        if (fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(file.fd);
            return {.failure = {Outcome::NotRegularFile}};
        }
        // Writes to a regular file never block; the flag only served the open.
        fcntl(file.fd, F_SETFL, O_WRONLY | O_APPEND);

        if (const int error = lockExclusive(file.fd); error != 0) {
            close(file.fd);
            return {.failure = {Outcome::LockFailed, error}};
        }
        // While this writer waited, another may have removed the file (after a failed first
        // record) or replaced it: a record appended to that one would be lost.
        if (fstat(file.fd, &opened) == 0 && opened.st_nlink > 0 &&
            stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            file.length = opened.st_size;
            return file;
        }
        close(file.fd);
    }
    return {.failure = {Outcome::OpenFailed, EAGAIN}};
}

// A new file's name is on disk once its directory is: without this a crash could lose the
// file that the record went into. Only a failed sync counts: a directory that cannot be opened
// for it (no read permission) or a file system that cannot sync one is taken at its word.
int syncDirectoryOf(const std::string& path) {
    const std::string directory = std::filesystem::path(path).parent_path().string();
    const int fd =
        open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int result = retryOnSignal([&] { return fsync(fd); });
    const int error = errno;
    close(fd);
    if (result != 0 && error != EINVAL && error != ENOTSUP) {
        errno = error;
        return -1;
    }
    return 0;
}

// Takes this append's fragment off the file again; a file it created stays only if it held
// something before (another writer's record). The name is removed only while it still names
// this file: an editor may have saved another file under it meanwhile.
bool undoAppend(const std::string& path, const OpenedFile& file) {
    const bool cut = retryOnSignal([&] { return ftruncate(file.fd, file.length); }) == 0;
    struct stat opened {
    }, named{};
    if (cut && file.created && file.length == 0 && fstat(file.fd, &opened) == 0 &&
        stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino)
        unlink(path.c_str());
    return cut;
}

// A file size limit (ulimit -f) answers a write past it with SIGXFSZ, whose default action
// ends the program between the short write and its undo. Held back while the record is
// written, it lets the write fail with EFBIG, which is undone like any other failure; the
// signal it leaves pending is taken before the mask is restored.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signal_, &previous_);
    }
    ~FileSizeSignalHeld() {
        if (sigismember(&previous_, SIGXFSZ) == 0) {
            const timespec now{};
            while (sigtimedwait(&signal_, nullptr, &now) == SIGXFSZ) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t signal_{}, previous_{};
};

AppendStatus appendLocked(const std::string& path, const OpenedFile& file,
                          const std::string& record) {
    const FileSizeSignalHeld fileSizeSignal;
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t written = write(file.fd, record.data() + done, record.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const int error = errno;
            return {Outcome::WriteFailed, error, !undoAppend(path, file)};
        }
        if (written == 0) return {Outcome::ShortWrite, 0, !undoAppend(path, file)};
        done += static_cast<std::size_t>(written);
    }
    if (retryOnSignal([&] { return fdatasync(file.fd); }) != 0 ||
        (file.created && syncDirectoryOf(path) != 0)) {
        const int error = errno;
        return {Outcome::SyncFailed, error, !undoAppend(path, file)};
    }
    return {};
}

}  // namespace

RecordStamp localStamp(const std::string& timeLocale) {
    locale_t locale = newlocale(LC_TIME_MASK, timeLocale.c_str(), nullptr);
    if (locale == nullptr) locale = newlocale(LC_TIME_MASK, "C", nullptr);
    RecordStamp stamp;
    stamp.date = stampField(locale, "%x");
    stamp.time = stampField(locale, "%X");
    freelocale(locale);
    return stamp;
}

std::string formatRecord(const RecordStamp& stamp, const std::string& integerScore,
                         const std::string& doubleScore, const std::string& real48Score) {
    std::string record;
    record.append(kRecordHeader).append(stamp.date).append(" ").append(stamp.time).append("\r\n");
    const std::string* scores[] = {&integerScore, &doubleScore, &real48Score};
    for (std::size_t i = 0; i < kScoreLabels.size(); ++i)
        record.append(kScoreLabels[i]).append(*scores[i]).append("\r\n");
    record.append(kRecordClosingLine).append("\r\n");
    return toWindows1251(record);
}

AppendStatus appendRecord(const std::string& path, const RecordStamp& stamp,
                          const std::string& integerScore, const std::string& doubleScore,
                          const std::string& real48Score) {
    std::string record;
    try {
        record = formatRecord(stamp, integerScore, doubleScore, real48Score);
    } catch (const std::runtime_error&) {
        return {Outcome::EncodingFailed};
    }

    const OpenedFile file = openLocked(path);
    if (file.fd < 0) return file.failure;
    const AppendStatus status = appendLocked(path, file, record);
    close(file.fd);  // also releases the lock
    return status;
}

void ResultsFile::append(const std::string& integerScore, const std::string& doubleScore,
                         const std::string& real48Score) {
    lastStatus_ = appendRecord(path_, localStamp(), integerScore, doubleScore, real48Score);
}
