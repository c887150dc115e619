/*
 * Counts a thread's user-space cycles through one perf event descriptor, opened by the
 * constructor, read by cycles() and closed by the destructor. A failed open leaves fd_ negative,
 * which cycles() reports as no value.
 */
#include "host/CycleCounter.h"

#include <cstring>

#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

PerfCycleCounter::PerfCycleCounter() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    // The kernel uses this size to tell which layout of the structure it receives.
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_CPU_CYCLES;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    attr.exclude_idle = 1;
    // This thread, on whichever CPU it runs.
    const long fd = syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC);
    fd_ = static_cast<int>(fd);
}

PerfCycleCounter::~PerfCycleCounter() {
    if (fd_ >= 0) close(fd_);
}

std::optional<std::uint64_t> PerfCycleCounter::cycles() {
    if (fd_ < 0) return std::nullopt;
    std::uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return std::nullopt;
    return count;
}
