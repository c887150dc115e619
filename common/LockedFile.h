#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "common/FileDescriptor.h"
#include "common/FileFailure.h"

// Opening and locking a file that other programs may have open at the same time.

struct OpenedRegularFile {
    FileDescriptor fd{};
    FileFailure failure{};  // where fd is not valid: NotRegularFile, OpenFailed or StatFailed

    bool opened() const { return fd.valid(); }
};

// Opens path with flags (O_RDONLY; O_WRONLY | O_APPEND, with O_CREAT | O_EXCL to create the
// file with mode), never as a controlling terminal and never into a child program. Only a
// regular file is opened: opening a device can do something of its own, so a name that is no
// regular file is refused before the open, and one that has become something else meanwhile
// after it; a FIFO without a peer never makes the open wait. The descriptor then blocks as
// usual.
OpenedRegularFile openRegularFile(const std::string& path, int flags, mode_t mode = 0666);

enum class FileLock { Shared, Exclusive };

// flock()s fd, trying again after each pause while another holds a lock that excludes this
// one, `attempts` times at most, so that a program which never lets go cannot hang this one.
// Returns 0 once locked, EWOULDBLOCK where the lock is still held, or the errno of flock().
// On a file system that has no locks, returns 0 at once: the file is used unlocked, by readers
// and writers alike, rather than not at all.
int lockFile(int fd, FileLock kind, int attempts, std::chrono::milliseconds pause);
