#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// Why a file could not be opened, read or written. Every reader and writer of a file reports
// its failure as one of these, and fileFailureText words it, so that the same fault reads the
// same in both programs, in every command and in the results file's status.
struct FileFailure {
    enum class Kind {
        NotRegularFile,   // something else has the name: a directory, FIFO, device or socket,
                          // and for a writer that replaces the file, a symbolic link
        StatFailed,       // what the name is could not be learnt
        OpenFailed,       // open() of an existing file failed
        CreateFailed,     // a missing file could not be created
        TemporaryFailed,  // the new file beside it, which replaces it, could not be created
        Busy,             // another program held its lock for longer than the wait
        LockFailed,       // the lock call itself failed
        ReadFailed,
        TooLarge,  // more bytes than the reader takes
        WriteFailed,
        ShortWrite,  // a write stopped short without an error
        SyncFailed,  // written, but the system could not put it on disk
        CloseFailed,
        RenameFailed,  // the new file could not take the old one's name
    };
    Kind kind = Kind::OpenFailed;
    int error = 0;            // the errno of the failed call, 0 where there was none
    mode_t type = 0;          // NotRegularFile: the st_mode of what has the name, 0 if unknown
    std::uint64_t limit = 0;  // TooLarge: the bytes taken at most; Busy: the seconds waited
};

// The reason in Russian and UTF-8, without the file's name, with the system's own message for
// error (common/SystemMessage.h): "не удалось открыть: Нет такого файла или каталога".
std::string fileFailureText(const FileFailure& failure);

// What became of an operation on a file: done, or the failure. Made from a FileFailure where
// it failed, so that a function returns either a failure or {}.
class FileOutcome {
public:
    FileOutcome() = default;
    // Not explicit, so that a function that fails returns its FileFailure as it is.
    FileOutcome(const FileFailure& failure) : failed_(true), failure_(failure) {}

    bool done() const { return !failed_; }
    const FileFailure& failure() const { return failure_; }           // where not done
    std::string reason() const { return fileFailureText(failure_); }  // where not done

private:
    bool failed_ = false;
    FileFailure failure_{};
};
