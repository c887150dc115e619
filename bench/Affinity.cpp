#include "Affinity.h"

#include <cerrno>

#include <sched.h>

bool pinToCpu(int cpu) {
    if (cpu < 0 || cpu >= CPU_SETSIZE) {
        errno = EINVAL;
        return false;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

int runningCpu() {
    return sched_getcpu();
}
