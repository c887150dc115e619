/*
 * Builds the wording of a file failure from its kind, and from whichever of errno, st_mode or
 * limit that kind uses. The file's name is left out, so a caller has to add it.
 */
#include "common/FileFailure.h"

#include <sys/stat.h>

#include "common/SystemMessage.h"

namespace {

constexpr std::uint64_t kMebibyte = 1024 * 1024;

// Named, where the name is known, so that the user sees which mistake or trap it is.
std::string notRegularText(mode_t type) {
    // Also the whole answer when no test below matches, as with a type of 0.
    const std::string text = "не обычный файл";
    // Matches only a mode taken with lstat(), as writeFileAtomically does; stat() would report the
    // link's target.
    if (S_ISLNK(type)) return text + ", а символьная ссылка";
    if (S_ISDIR(type)) return text + ", а каталог";
    if (S_ISFIFO(type)) return text + ", а именованный канал";
    if (S_ISCHR(type) || S_ISBLK(type)) return text + ", а устройство";
    if (S_ISSOCK(type)) return text + ", а сокет";
    return text;
}

}  // namespace

std::string fileFailureText(const FileFailure& failure) {
    using Kind = FileFailure::Kind;
    // Carries its own ": " and is empty for error 0, so the cases can append it unconditionally.
    const std::string reason = failure.error != 0 ? ": " + systemMessage(failure.error) : "";
    switch (failure.kind) {
        case Kind::NotRegularFile:
            return notRegularText(failure.type);
        case Kind::StatFailed:
            return "не удалось узнать, что это за файл" + reason;
        case Kind::OpenFailed:
            return "не удалось открыть" + reason;
        case Kind::CreateFailed:
            return "не удалось создать" + reason;
        case Kind::TemporaryFailed:
            return "не удалось создать временный файл рядом с ним" + reason;
        case Kind::Busy:
            // Here limit is in seconds, while TooLarge below reads the same field as bytes.
            return "занят другой программой дольше " + std::to_string(failure.limit) + " с";
        case Kind::LockFailed:
            return "не удалось заблокировать" + reason;
        case Kind::ReadFailed:
            return "не удалось прочитать" + reason;
        case Kind::TooLarge:
            // Integer division drops the remainder: 67108864 gives 64, but 1572864 gives 1.
            return "больше " + std::to_string(failure.limit / kMebibyte) + " МиБ";
        case Kind::WriteFailed:
            return "не удалось записать" + reason;
        case Kind::ShortWrite:
            return "записана только часть";
        case Kind::SyncFailed:
            return "не удалось сохранить на диске" + reason;
        case Kind::CloseFailed:
            return "не удалось закрыть" + reason;
        case Kind::RenameFailed:
            return "не удалось заменить им файл" + reason;
    }
    // Reached only by a value outside the enumerators; without a default, compilers can warn about
    // an unhandled Kind.
    return "неизвестная ошибка" + reason;
}
