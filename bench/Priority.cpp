#include "bench/Priority.h"

#include <cerrno>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

void raisePriority() {
    sched_param normal{};
    normal.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);

    // What the process may take depends on its capabilities and RLIMIT_NICE, so the lowest
    // value that the kernel accepts is found by asking, never going above the current one.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) {
        for (int nice = -20; nice < current; ++nice)
            if (setpriority(PRIO_PROCESS, 0, nice) == 0) break;
    }
}
