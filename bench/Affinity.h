#pragma once

// Pins the calling thread to one logical CPU. False when the system refuses (a CPU that is
// offline or does not exist, or one outside the process's cpuset); errno tells why.
bool pinToCpu(int cpu);

// The logical CPU the calling thread runs on at this moment.
int runningCpu();
