#pragma once

#include <exception>

#include <signal.h>

#include "cli/ExitStatus.h"

// SIGINT and SIGTERM ask the console to stop. The handler only notes the signal; the run looks
// at the note where it may stop cleanly (between kernels, and before a record is appended),
// so that an interrupted run writes nothing and a record is never cut short.

// Installs the handler for both signals; a second signal, once the first is noted, ends the
// program at once as the signal's default would.
void catchStopSignals();

// The signal that asked to stop, or 0.
int stopSignal();

// Forgets a noted signal (for a second run in the same process, as in the tests).
void clearStopSignal();

// Thrown where a run gives way to a stop signal.
class StopRequested : public std::exception {
public:
    explicit StopRequested(int signal) : signal_(signal) {}
    int signal() const { return signal_; }
    const char* what() const noexcept override { return "stopped by a signal"; }

private:
    int signal_;
};

// Throws StopRequested when a signal has asked to stop.
void stopIfAsked();

// Holds SIGINT and SIGTERM back for a scope (a record being appended): one that arrives
// meanwhile is handled when the scope ends.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// SIGINT and SIGTERM as data for a scope, while threads that must not be interrupted run: both
// blocked in the calling thread and in every thread it starts meanwhile, and readable from a
// descriptor instead. A signal that nobody waited for is handled when the scope ends.
class StopSignalsAsData {
public:
    StopSignalsAsData();
    ~StopSignalsAsData();
    StopSignalsAsData(const StopSignalsAsData&) = delete;
    StopSignalsAsData& operator=(const StopSignalsAsData&) = delete;

    // Waits until a stop signal arrives or descriptor becomes readable: the signal, or 0 for
    // the descriptor, and also when no signal can be waited for.
    int waitForSignalOr(int descriptor) const;

private:
    sigset_t saved_;
    int signals_;  // the signalfd, or -1
};

// The name a message gives the stop signal.
inline const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
    }
    return "сигнал";
}

// The exit status after a stop signal, as a shell reports a program the signal ended.
inline int exitStatusForSignal(int signal) {
    return kExitInterrupted + signal;
}
