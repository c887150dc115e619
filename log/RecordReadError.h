#pragma once

#include <stdexcept>
#include <string>

#include "common/FileFailure.h"

// Why "Quorvel.txt" could not be read; what() is "FILE: REASON" in Russian, in the words of
// every file's failure (common/FileFailure.h).
class RecordReadError : public std::runtime_error {
public:
    RecordReadError(const FileFailure& failure, const std::string& path);
    const FileFailure& failure() const { return failure_; }

private:
    FileFailure failure_;
};
