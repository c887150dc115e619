#include "host/CpuTopology.h"

#include <gtest/gtest.h>

#include "tests/support/FixtureTree.h"

namespace {

// Six logical CPUs on three cores, numbered as many Intel machines do (0 and 1 share a core)
// and as many AMD machines do (0 and 3 share one); one CPU that reports no siblings; none.
TEST(CoresFirstOrder, OneThreadOfEveryCoreBeforeAnySibling) {
    struct Machine {
        const char* online;
        std::vector<const char*> siblings;  // of cpu0, cpu1, ...; nullptr: not reported
        std::vector<int> order;
    };
    const Machine machines[] = {
        {"0-5\n", {"0-1", "0-1", "2-3", "2-3", "4-5", "4-5"}, {0, 2, 4, 1, 3, 5}},
        {"0-5\n", {"0,3", "1,4", "2,5", "0,3", "1,4", "2,5"}, {0, 1, 2, 3, 4, 5}},
        {"0,2-3\n", {"0-1", nullptr, "2-3", "2-3"}, {0, 2, 3}},  // cpu1 offline
        {"0-1\n", {nullptr, nullptr}, {0, 1}},
    };
    for (const Machine& m : machines) {
        const FixtureTree tree;
        tree.write("sys/devices/system/cpu/online", m.online);
        for (std::size_t cpu = 0; cpu < m.siblings.size(); ++cpu)
            if (m.siblings[cpu] != nullptr)
                tree.write("sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                               "/topology/thread_siblings_list",
                           std::string(m.siblings[cpu]) + "\n");
        EXPECT_EQ(coresFirstOrder(tree.root()), m.order) << m.online;
    }
    const FixtureTree nothing;
    EXPECT_EQ(coresFirstOrder(nothing.root()), std::nullopt);
}

}  // namespace
