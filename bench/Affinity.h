#pragma once

#include <vector>

// Pins the calling thread to one logical CPU. False when the system refuses (a CPU that is
// offline or does not exist, or one outside the process's cpuset); errno tells why.
bool pinToCpu(int cpu);

// The logical CPU the calling thread runs on at this moment.
int runningCpu();

// The CPUs of the list that this process may run on, in the list's order: in a container or
// under taskset the online CPUs include some that pinning would refuse.
std::vector<int> allowedCpus(const std::vector<int>& cpus);
