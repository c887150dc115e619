#include "bench/Affinity.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a child, whose CPU mask may shrink without touching the test's own.
int inChild(int (*body)()) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Affinity, OnlyTheCpusTheProcessMayRunOnAreKept) {
    // Limited to the CPU it runs on, as taskset or a container's cpuset limits it, the process
    // keeps that CPU alone of every one the system has.
    EXPECT_EQ(inChild([] {
                  const int here = runningCpu();
                  if (!pinToCpu(here)) return 2;
                  const long count = sysconf(_SC_NPROCESSORS_CONF);
                  std::vector<int> all;
                  for (int cpu = 0; cpu < count; ++cpu) all.push_back(cpu);
                  all.push_back(-1);  // not a CPU at all
                  return allowedCpus(all) == std::vector<int>{here} ? 0 : 3;
              }),
              0);
    // Unlimited, every CPU it may run on stays, in the order given.
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> allowed;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &mine)) allowed.push_back(cpu);
    EXPECT_EQ(allowedCpus(allowed), allowed);
}

}  // namespace
