/*
 * Words an append's result twice: as a fixed code for programs and as a Russian sentence for
 * people. Both choose by outcome alone, while error and fragmentLeft only refine the sentence.
 */
#include "log/AppendStatus.h"

#include <cerrno>

#include "common/SystemMessage.h"

// The switch has no default, so a compiler can warn about an outcome left without a code. The
// strings are literals, and callers never free them.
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
    // With error 0 the reason is empty, so no stray colon ends the sentence.
    const std::string reason = error != 0 ? ": " + systemMessage(error) : std::string();
    // Added only to the failures that come once writing has begun; the earlier ones have put
    // nothing in the file.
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
            // EWOULDBLOCK means that another holder kept the lock, so the sentence says this
            // instead of quoting the system's message.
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
