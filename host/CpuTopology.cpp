/*
 * Orders the online CPUs by ranking each within its own core, then sorting on that rank.
 */
#include "host/CpuTopology.h"

#include <algorithm>
#include <map>

#include "host/CpuFacts.h"
#include "host/SysFiles.h"

std::optional<std::vector<int>> coresFirstOrder(const std::filesystem::path& root) {
    auto online = onlineCpus(root);
    if (!online) return std::nullopt;
    // A CPU's rank is its place among the threads of its core, as thread_siblings_list numbers
    // them.
    std::map<int, std::size_t> rank;
    for (const int cpu : *online) {
        // Set before the reads, so a CPU with no usable sibling list sorts among the first
        // threads.
        rank[cpu] = 0;
        const auto line = readFirstLine(cpuDirectory(root, cpu) / "topology/thread_siblings_list");
        const auto siblings = line ? parseCpuList(*line) : std::nullopt;
        if (!siblings) continue;
        const auto place = std::find(siblings->begin(), siblings->end(), cpu);
        if (place != siblings->end())
            rank[cpu] = static_cast<std::size_t>(place - siblings->begin());
    }
    // Siblings 0-1 and 2-3 give ranks 0, 1, 0, 1 and the order 0, 2, 1, 3; stability keeps equal
    // ranks in their incoming order.
    std::stable_sort(online->begin(), online->end(),
                     [&](int a, int b) { return rank[a] < rank[b]; });
    return online;
}
