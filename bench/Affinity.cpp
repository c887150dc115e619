/*
 * Wraps the Linux scheduler's affinity calls, using pid 0 for the calling thread and a fixed-size
 * CPU set that limits the CPU numbers it can handle.
 */
#include "bench/Affinity.h"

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

std::vector<int> allowedCpus(const std::vector<int>& cpus) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the mask cannot be read the list comes back unfiltered, so pinning may still fail.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
    std::vector<int> kept;
    for (const int cpu : cpus)
        if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed)) kept.push_back(cpu);
    return kept;
}
