#include "ResultsFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

namespace {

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

// A character that Windows-1251 lacks (a locale's date may hold one) is transliterated, or
// becomes "?", rather than costing the record.
std::string toWindows1251(const std::string& utf8) {
    const iconv_t converter = iconv_open("WINDOWS-1251//TRANSLIT", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 std::strerror(errno));
    std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);

    std::string out;
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG)
            throw std::runtime_error(std::string("text has no Windows-1251 form: ") +
                                     std::strerror(errno));
    }
    return out;
}

}  // namespace

std::string AppendStatus::message() const {
    const std::string reason = error != 0 ? std::strerror(error) : "unknown error";
    switch (outcome) {
        case Outcome::Written:
            return "written";
        case Outcome::OpenFailed:
            return "cannot open or create the file: " + reason;
        case Outcome::EncodingFailed:
            return "cannot encode the record in Windows-1251";
        case Outcome::WriteFailed:
            return "cannot write the record: " + reason;
        case Outcome::ShortWrite:
            return "only part of the record was written";
    }
    return reason;
}

RecordStamp localStamp() {
    locale_t locale = newlocale(LC_TIME_MASK, "", nullptr);
    if (locale == nullptr) locale = newlocale(LC_TIME_MASK, "C", nullptr);
    RecordStamp stamp;
    stamp.date = formatNow(locale, "%x");  // C's is %m/%d/%y
    stamp.time = formatNow(locale, "%X");
    freelocale(locale);
    return stamp;
}

std::string formatRecord(const RecordStamp& stamp, const std::string& integerScore,
                         const std::string& doubleScore, const std::string& real48Score) {
    const std::string record =
        "Тест выполнен: " + stamp.date + " " + stamp.time + "\r\n" +
        "Скорость арефметичесцих вычислений (32-битные вычисления): " + integerScore + "\r\n" +
        "Скорость вычислений с плавающей точкой (64-битные вычисления): " + doubleScore + "\r\n" +
        "Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): " + real48Score +
        "\r\n" + " \r\n";
    return toWindows1251(record);
}

AppendStatus appendRecord(const std::string& path, const RecordStamp& stamp,
                          const std::string& integerScore, const std::string& doubleScore,
                          const std::string& real48Score) {
    using Outcome = AppendStatus::Outcome;
    std::string record;
    try {
        record = formatRecord(stamp, integerScore, doubleScore, real48Score);
    } catch (const std::runtime_error&) {
        return {Outcome::EncodingFailed, 0};
    }

    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return {Outcome::OpenFailed, errno};
    // One write on an O_APPEND descriptor puts the whole record at the end in one step.
    ssize_t written;
    do {
        written = write(fd, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    const int writeError = errno;
    close(fd);
    if (written < 0) return {Outcome::WriteFailed, writeError};
    if (static_cast<std::size_t>(written) != record.size()) return {Outcome::ShortWrite, 0};
    return {};
}

void ResultsFile::append(const std::string& integerScore, const std::string& doubleScore,
                         const std::string& real48Score) {
    lastStatus_ = appendRecord(path_, localStamp(), integerScore, doubleScore, real48Score);
}
