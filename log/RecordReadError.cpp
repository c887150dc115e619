#include "log/RecordReadError.h"

#include "common/FileRead.h"

namespace {

std::string readErrorText(RecordReadError::Code code, int error, const std::string& path) {
    using Code = RecordReadError::Code;
    switch (code) {
        case Code::OpenFailed:
            return path + ": " + fileFailureText(FileFailure::OpenFailed, error);
        case Code::NotRegularFile:
            return path + ": " + fileFailureText(FileFailure::NotRegularFile);
        case Code::Busy:
            return path + ": занят другой программой дольше двух секунд";
        case Code::ReadFailed:
            return path + ": " + fileFailureText(FileFailure::ReadFailed, error);
    }
    return path;
}

}  // namespace

RecordReadError::RecordReadError(Code code, int error, const std::string& path)
    : std::runtime_error(readErrorText(code, error, path)), code_(code), error_(error) {}
