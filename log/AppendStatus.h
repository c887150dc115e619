#pragma once

#include <string>

#include "common/FileFailure.h"

// What became of one append to the results file. message() words it for a person, and both
// front-ends show that text.
struct AppendStatus {
    enum class Outcome {
        Written,
        EncodingFailed,  // the record has no Windows-1251 form
        FileFailed,      // the file could not be opened, locked, written or put on disk
    };
    Outcome outcome = Outcome::Written;
    FileFailure failure{};      // with FileFailed
    bool fragmentLeft = false;  // part of the record could not be cut off the file again

    static AppendStatus failed(const FileFailure& failure, bool fragmentLeft = false) {
        return {Outcome::FileFailed, failure, fragmentLeft};
    }

    bool written() const { return outcome == Outcome::Written; }
    // A stable name of the outcome for programs that read the console's JSON ("open_failed").
    const char* code() const;
    // Why nothing was written, in Russian and UTF-8, in the words of every file's failure
    // (common/FileFailure.h), and whether the file was left as it was.
    std::string message() const;
};
