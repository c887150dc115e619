#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "result/Result.h"

// What Linux tells about the processors, read under root ("/" on a real machine, a fixture tree
// in the tests).

// The online logical CPUs, in order.
std::optional<std::vector<int>> onlineCpus(const std::filesystem::path& root);

// The model (the first "model name" of /proc/cpuinfo), the governor of `cpu`, the count of online
// logical CPUs and whether SMT is active (the kernel's own answer, or else whether `cpu` has a
// sibling thread).
Cpu readCpu(const std::filesystem::path& root, int cpu);

// Whether the processor may run above its base clock: the cpufreq "boost" switch, or
// intel_pstate's "no_turbo" turned round, or the policy's own switch of `cpu`.
std::optional<bool> readBoost(const std::filesystem::path& root, int cpu);

// sysfs's folder of one logical CPU.
std::filesystem::path cpuDirectory(const std::filesystem::path& root, int cpu);
