#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

// What the scheduler and the hypervisor took from a kernel, as Linux counts it under root.

// The time the calling thread has waited runnable for a CPU, in nanoseconds: the second field
// of /proc/thread-self/schedstat; nothing where the kernel keeps no schedstat.
std::optional<std::int64_t> readRunDelayNs(const std::filesystem::path& root);

// Each CPU's steal so far, in USER_HZ ticks: the eighth value of its "cpuN" line in /proc/stat.
// A CPU whose line is malformed or too short for it is left out; empty without the file.
std::map<int, std::int64_t> readStealTicks(const std::filesystem::path& root);
