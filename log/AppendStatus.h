#pragma once

#include <string>

// What became of one append to the results file. The file itself only reports a code and the
// errno of the call that failed; message() words them for a person, and both front-ends show
// that text.
struct AppendStatus {
    enum class Outcome {
        Written,
        OpenFailed,      // neither opened nor created
        NotRegularFile,  // a FIFO, device or socket has the file's name
        LockFailed,      // another writer held the file too long, or the lock call failed
        EncodingFailed,  // the record has no Windows-1251 form
        WriteFailed,     // a write failed; error says why
        ShortWrite,      // a write stopped short without an error
        SyncFailed,      // written, but the system could not put it on disk
    };
    Outcome outcome = Outcome::Written;
    int error = 0;              // the errno of the failed call, 0 where there was none
    bool fragmentLeft = false;  // part of the record could not be cut off the file again

    bool written() const { return outcome == Outcome::Written; }
    // A stable name of the outcome for programs that read the console's JSON ("open_failed").
    const char* code() const;
    // Why nothing was written, in Russian and UTF-8, with the system's own message for error in
    // the user's LC_MESSAGES language where the C library has a translation.
    std::string message() const;
};
