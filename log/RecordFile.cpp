#include "log/RecordFile.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Charset.h"
#include "common/FileWrite.h"
#include "common/LockedFile.h"
#include "common/SystemMessage.h"
#include "log/RecordLabels.h"

namespace {

using Kind = FileFailure::Kind;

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

void requireConversion(const CharsetConverter& converter) {
    if (!converter.ok())
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 systemMessage(converter.openError()));
}

// A character that Windows-1251 lacks is transliterated, or becomes "?", rather than costing
// the record.
std::string toWindows1251(const std::string& utf8) {
    using Stop = CharsetConverter::Stop;
    CharsetConverter converter("WINDOWS-1251//TRANSLIT", "UTF-8");
    requireConversion(converter);
    std::string out;
    if (const Stop stop = converter.convert(utf8, out).stop; stop != Stop::Finished)
        throw std::runtime_error(std::string("text has no Windows-1251 form: ") +
                                 systemMessage(stop == Stop::Incomplete ? EINVAL : EILSEQ));
    return out;
}

bool hasWindows1251Form(const std::string& utf8) {
    CharsetConverter converter("WINDOWS-1251", "UTF-8");
    requireConversion(converter);
    return converter.convertAll(utf8).has_value();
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
constexpr std::chrono::milliseconds kLockPause{10};
constexpr std::uint64_t kLockSeconds = kLockAttempts * kLockPause.count() / 1000;  // 5

struct OpenedFile {
    FileDescriptor fd{};
    bool created = false;    // by this append
    off_t length = 0;        // before this append, read under the lock
    AppendStatus failure{};  // when fd is not valid
};

// A removed or replaced file is opened again a few times; more would mean that something
// keeps replacing it.
constexpr int kOpenAttempts = 8;

OpenedFile openLocked(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_APPEND;
    const auto openFailed = [](const OpenedRegularFile& opened, int error) {
        return !opened.opened() && opened.failure.kind == Kind::OpenFailed &&
               opened.failure.error == error;
    };
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        OpenedRegularFile opened = openRegularFile(path, kFlags);
        bool created = false;
        if (openFailed(opened, ENOENT)) {
            opened = openRegularFile(path, kFlags | O_CREAT | O_EXCL, 0666);
            if (openFailed(opened, EEXIST)) continue;  // another writer was first
            if (!opened.opened() && opened.failure.kind == Kind::OpenFailed)
                opened.failure.kind = Kind::CreateFailed;
            created = opened.opened();
        }
        if (!opened.opened()) return {.failure = AppendStatus::failed(opened.failure)};

        if (const int error =
                lockFile(opened.fd.get(), FileLock::Exclusive, kLockAttempts, kLockPause);
            error == EWOULDBLOCK)
            return {.failure = AppendStatus::failed({.kind = Kind::Busy, .limit = kLockSeconds})};
        else if (error != 0)
            return {.failure = AppendStatus::failed({.kind = Kind::LockFailed, .error = error})};
        // While this writer waited, another may have removed the file (after a failed first
        // record) or replaced it: a record appended to that one would be lost.
        struct stat locked {
        }, named{};
        if (fstat(opened.fd.get(), &locked) == 0 && locked.st_nlink > 0 &&
            stat(path.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
            named.st_ino == locked.st_ino)
            return {.fd = std::move(opened.fd), .created = created, .length = locked.st_size};
    }
    return {.failure = AppendStatus::failed({.kind = Kind::OpenFailed, .error = EAGAIN})};
}

// Takes this append's fragment off the file again; a file it created stays only if it held
// something before (another writer's record). The name is removed only while it still names
// this file: an editor may have saved another file under it meanwhile.
bool undoAppend(const std::string& path, const OpenedFile& file) {
    const bool cut = retryOnSignal([&] { return ftruncate(file.fd.get(), file.length); }) == 0;
    struct stat opened {
    }, named{};
    if (cut && file.created && file.length == 0 && fstat(file.fd.get(), &opened) == 0 &&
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
    if (const int error = writeAll(file.fd.get(), record); error == kShortWrite)
        return AppendStatus::failed({.kind = Kind::ShortWrite}, !undoAppend(path, file));
    else if (error != 0)
        return AppendStatus::failed({.kind = Kind::WriteFailed, .error = error},
                                    !undoAppend(path, file));
    int error = retryOnSignal([&] { return fdatasync(file.fd.get()); }) != 0 ? errno : 0;
    // A new file's name is on disk once its directory is: without this a crash could lose the
    // file that the record went into.
    if (error == 0 && file.created)
        error = syncDirectory(std::filesystem::path(path).parent_path());
    if (error != 0)
        return AppendStatus::failed({.kind = Kind::SyncFailed, .error = error},
                                    !undoAppend(path, file));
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
        return {AppendStatus::Outcome::EncodingFailed};
    }

    const OpenedFile file = openLocked(path);
    if (!file.fd.valid()) return file.failure;
    return appendLocked(path, file, record);  // closing the file releases the lock
}

void RecordFile::append(const std::string& integerScore, const std::string& doubleScore,
                        const std::string& real48Score) {
    lastStatus_ = appendRecord(path_, localStamp(), integerScore, doubleScore, real48Score);
}
