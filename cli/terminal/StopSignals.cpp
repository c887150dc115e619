/*
 * Turns SIGINT and SIGTERM into a note that the program polls, or into data it can wait for. The
 * handler stores the first signal, and stopIfAsked() throws it from ordinary code. The two scope
 * classes block both signals and restore the previous mask at the end, when a signal still pending
 * reaches the handler.
 */
#include "cli/terminal/StopSignals.h"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t noted = 0;

// Only async-signal-safe calls here.
extern "C" void noteStopSignal(int signal) {
    if (noted != 0) {
        // Asked twice: the user will not wait for the kernel to end.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its handler runs, so this one stays pending and ends the
        // process as soon as the handler returns.
        raise(signal);
        return;
    }
    noted = signal;
}

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    // Blocks both signals during the handler, so that neither can cut in between its test of the
    // note and the assignment.
    action.sa_mask = stopSet();
    action.sa_flags = SA_RESTART;  // writes and waits go on; the run looks at the note itself
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() {
    return noted;
}

void clearStopSignal() {
    noted = 0;
}

void stopIfAsked() {
    // The note is read once, so the value tested is the one thrown. It stays set, and later calls
    // throw again until clearStopSignal().
    if (const int signal = noted; signal != 0) throw StopRequested(signal);
}

StopSignalsHeld::StopSignalsHeld() {
    const sigset_t set = stopSet();
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

StopSignalsHeld::~StopSignalsHeld() {
    // Restores the saved mask instead of unblocking, so an enclosing scope keeps its signals
    // blocked.
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

StopSignalsAsData::StopSignalsAsData() {
    const sigset_t set = stopSet();
    // Blocking comes first: an unblocked signal would run the handler instead of waiting in the
    // descriptor. Threads inherit the mask only if they are started after this.
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC);
}

StopSignalsAsData::~StopSignalsAsData() {
    if (signals_ >= 0) close(signals_);
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

int StopSignalsAsData::waitForSignalOr(int descriptor) const {
    if (signals_ < 0) return 0;
    pollfd ready[2] = {{signals_, POLLIN, 0}, {descriptor, POLLIN, 0}};
    for (;;) {
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 0;  // cannot wait for a signal: the descriptor's wait is the caller's
        }
        // Checked before the descriptor, so a stop signal wins when both are ready. Reading it
        // consumes it, and the handler will not see it later.
        if (ready[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signals_, &info, sizeof info) == sizeof info)
                return static_cast<int>(info.ssi_signo);
        }
        if (ready[1].revents & POLLIN) return 0;
    }
}
