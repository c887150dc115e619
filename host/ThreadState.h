#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The calling thread as the scheduler sees it, from /proc/thread-self under root: the CPU it
// last ran on (the one it runs on while it reads), its class and nice value, and how often it
// has moved between CPUs.
struct ThreadState {
    std::optional<int> cpu;
    std::optional<std::string> policy;  // "SCHED_OTHER", "SCHED_FIFO", ...
    std::optional<int> nice;
    std::optional<std::int64_t> migrations;  // se.nr_migrations, where the kernel reports it
};

ThreadState readThreadState(const std::filesystem::path& root);

// The name of a scheduling policy number; the number itself for one without a name here.
std::string policyName(long policy);
