#pragma once

#include <stdexcept>
#include <string>

// Why "Quorvel.txt" could not be read; what() is "FILE: REASON" in Russian, in the words of
// every command that reads a file (common/FileRead.h).
class RecordReadError : public std::runtime_error {
public:
    enum class Code { OpenFailed, NotRegularFile, Busy, ReadFailed };
    RecordReadError(Code code, int error, const std::string& path);
    Code code() const { return code_; }
    int error() const { return error_; }  // the errno of a failed call, or 0

private:
    Code code_;
    int error_;
};
