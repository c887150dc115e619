#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// The online CPUs in the order that spreads threads over the machine's cores: the first logical
// CPU of every physical core, then the second of every core, and so on, so that N threads take
// N cores before any two of them share one. Within each round the CPUs keep their numbers'
// order. A CPU whose siblings Linux does not report counts as a core of its own. Empty where
// the online CPUs are not reported.
std::optional<std::vector<int>> coresFirstOrder(const std::filesystem::path& root);
