#include "log/AppendStatus.h"

#include <cerrno>
#include <cstring>

#include <locale.h>

namespace {

// The environment's LC_MESSAGES with a UTF-8 LC_CTYPE: the C library translates into the
// character set of LC_CTYPE, and every text of the program is UTF-8 until it is printed.
locale_t messagesLocale() {
    static const locale_t locale = [] {
        locale_t base = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        if (base == nullptr) base = newlocale(LC_ALL_MASK, "C", nullptr);
        if (base == nullptr) return base;
        // A missing or misspelt locale keeps the untranslated messages.
        const locale_t withMessages = newlocale(LC_MESSAGES_MASK, "", base);
        return withMessages != nullptr ? withMessages : base;
    }();
    return locale;
}

}  // namespace

std::string systemMessage(int error) {
    const locale_t locale = messagesLocale();
    return locale != nullptr ? strerror_l(error, locale) : std::strerror(error);
}

const char* AppendStatus::code() const {
    switch (outcome) {
        case Outcome::Written:
            return "written";
        case Outcome::OpenFailed:
            return "open_failed";
        case Outcome::NotRegularFile:
            return "not_regular_file";
        case Outcome::LockFailed:
            return "lock_failed";
        case Outcome::EncodingFailed:
            return "encoding_failed";
        case Outcome::WriteFailed:
            return "write_failed";
        case Outcome::ShortWrite:
            return "short_write";
        case Outcome::SyncFailed:
            return "sync_failed";
    }
    return "unknown";
}

std::string AppendStatus::message() const {
    const std::string reason = error != 0 ? ": " + systemMessage(error) : std::string();
    const std::string leftOver =
        fragmentLeft ? "; в конце файла осталась часть записи" : "; файл остался таким, каким был";
    switch (outcome) {
        case Outcome::Written:
            return "запись добавлена";
        case Outcome::OpenFailed:
            return "не удалось открыть или создать файл" + reason;
        case Outcome::NotRegularFile:
            return "это не обычный файл, а канал, устройство или сокет";
        case Outcome::LockFailed:
            if (error == EWOULDBLOCK) return "файл слишком долго занят другой программой";
            return "не удалось заблокировать файл для записи" + reason;
        case Outcome::EncodingFailed:
            return "запись не удалось перевести в кодировку Windows-1251";
        case Outcome::WriteFailed:
            return "не удалось записать" + reason + leftOver;
        case Outcome::ShortWrite:
            return "записана только часть" + leftOver;
        case Outcome::SyncFailed:
            return "запись не удалось сохранить на диске" + reason + leftOver;
    }
    return "неизвестная ошибка" + reason;
}
