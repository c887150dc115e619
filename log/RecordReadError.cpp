/*
 * Joins path and failure text into the message, keeping the failure itself.
 */
#include "log/RecordReadError.h"

RecordReadError::RecordReadError(const FileFailure& failure, const std::string& path)
    : std::runtime_error(path + ": " + fileFailureText(failure)), failure_(failure) {}
