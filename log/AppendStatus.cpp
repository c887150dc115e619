#include "log/AppendStatus.h"

const char* AppendStatus::code() const {
    using Kind = FileFailure::Kind;
    switch (outcome) {
        case Outcome::Written:
            return "written";
        case Outcome::EncodingFailed:
            return "encoding_failed";
        case Outcome::FileFailed:
            break;
    }
    // Programs read these from the console's JSON: one name for each step of the append that
    // failed, however finely the failure itself is told.
    switch (failure.kind) {
        case Kind::NotRegularFile:
            return "not_regular_file";
        case Kind::Busy:
        case Kind::LockFailed:
            return "lock_failed";
        case Kind::WriteFailed:
            return "write_failed";
        case Kind::ShortWrite:
            return "short_write";
        case Kind::SyncFailed:
            return "sync_failed";
        case Kind::StatFailed:
        case Kind::OpenFailed:
        case Kind::CreateFailed:
        case Kind::TemporaryFailed:
        case Kind::ReadFailed:
        case Kind::TooLarge:
        case Kind::CloseFailed:
        case Kind::RenameFailed:
            return "open_failed";
    }
    return "unknown";
}

std::string AppendStatus::message() const {
    using Kind = FileFailure::Kind;
    switch (outcome) {
        case Outcome::Written:
            return "запись добавлена";
        case Outcome::EncodingFailed:
            return "запись не удалось перевести в кодировку Windows-1251";
        case Outcome::FileFailed:
            break;
    }
    const std::string reason = fileFailureText(failure);
    // Only a write can have touched the file; what it left is said with it.
    if (failure.kind != Kind::WriteFailed && failure.kind != Kind::ShortWrite &&
        failure.kind != Kind::SyncFailed)
        return reason;
    return reason + (fragmentLeft ? "; в конце файла осталась часть записи"
                                  : "; файл остался таким, каким был");
}
