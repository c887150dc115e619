#include "result/Warnings.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// A quiet machine: 15 CPUs, the performance governor, no hypervisor, the priority raised, and
// three kernels on one CPU at one frequency.
Cpu quietCpu() {
    return {"CPU", "performance", 15, false};
}

Conditions quietConditions() {
    Conditions c;
    c.loadAverage = 1.0;
    c.runnableOthers = 0;
    c.power = "mains";
    c.scheduling = {"SCHED_OTHER", -20};
    for (KernelConditions& k : c.kernels) k = {2, 2, 0, 0, 0, 3000.0, 3000.0, 3000.0};
    return c;
}

struct WarningCase {
    const char* name;
    std::function<void(Cpu&, Conditions&)> change;
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class WarningsTest : public testing::TestWithParam<WarningCase> {};

TEST_P(WarningsTest, EachConditionAtItsThreshold) {
    Cpu cpu = quietCpu();
    Conditions conditions = quietConditions();
    GetParam().change(cpu, conditions);
    EXPECT_EQ(warningsFor(cpu, conditions), GetParam().warnings);
}

using W = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Machines, WarningsTest,
    testing::Values(
        WarningCase{"quiet", [](Cpu&, Conditions&) {}, W{}},
        WarningCase{"14 others leave a CPU free",
                    [](Cpu&, Conditions& c) { c.runnableOthers = 14; }, W{}},
        WarningCase{"15 others do not", [](Cpu&, Conditions& c) { c.runnableOthers = 15; },
                    W{"cpu_busy"}},
        WarningCase{"load of 15 is not yet over", [](Cpu&, Conditions& c) { c.loadAverage = 15; },
                    W{}},
        WarningCase{"load over 15", [](Cpu&, Conditions& c) { c.loadAverage = 15.01; },
                    W{"cpu_busy"}},
        WarningCase{"unknown CPU count: one other competes",
                    [](Cpu& cpu, Conditions& c) {
                        cpu.logical.reset();
                        c.runnableOthers = 1;
                    },
                    W{"cpu_busy"}},
        WarningCase{"powersave", [](Cpu& cpu, Conditions&) { cpu.governor = "powersave"; },
                    W{"governor"}},
        WarningCase{"no governor reported", [](Cpu& cpu, Conditions&) { cpu.governor.reset(); },
                    W{}},
        WarningCase{"5 % below the fastest", [](Cpu&, Conditions& c) { c.kernels[1].mhz = 2850; },
                    W{}},
        WarningCase{"more than 5 % below", [](Cpu&, Conditions& c) { c.kernels[1].mhz = 2849; },
                    W{"frequency_low"}},
        WarningCase{"cpufreq moved by 5 %",
                    [](Cpu&, Conditions& c) { c.kernels[2].scalingMhzEnd = 3150; }, W{}},
        WarningCase{"cpufreq moved by more",
                    [](Cpu&, Conditions& c) { c.kernels[2].scalingMhzEnd = 2800; },
                    W{"frequency_changed"}},
        WarningCase{"package throttled",
                    [](Cpu&, Conditions& c) { c.kernels[0].throttlePackage = 1; }, W{"throttled"}},
        WarningCase{"one migration", [](Cpu&, Conditions& c) { c.kernels[2].migrations = 1; },
                    W{"migrated"}},
        WarningCase{"ended on another CPU",
                    [](Cpu&, Conditions& c) {
                        c.kernels[0].migrations.reset();
                        c.kernels[0].cpuEnd = 5;
                    },
                    W{"migrated"}},
        WarningCase{"battery", [](Cpu&, Conditions& c) { c.power = "battery"; }, W{"battery"}},
        WarningCase{"KVM", [](Cpu&, Conditions& c) { c.virtualization = "KVM"; },
                    W{"virtual_machine"}},
        WarningCase{"nice 0", [](Cpu&, Conditions& c) { c.scheduling.nice = 0; },
                    W{"priority_not_raised"}},
        WarningCase{"batch class", [](Cpu&, Conditions& c) { c.scheduling.policy = "SCHED_BATCH"; },
                    W{"priority_not_raised"}},
        WarningCase{"nothing reported: nothing warned",
                    [](Cpu& cpu, Conditions& c) {
                        cpu = Cpu{};
                        c = Conditions{};
                    },
                    W{}},
        WarningCase{"several, in their order",
                    [](Cpu&, Conditions& c) {
                        c.virtualization = "KVM";
                        c.kernels[1].migrations = 2;
                        c.runnableOthers = 20;
                    },
                    W{"cpu_busy", "migrated", "virtual_machine"}}));

TEST(Warnings, MergedOnceEachInTheOrderFirstSeen) {
    std::vector<std::string> all;
    mergeWarnings(all, {"migrated", "virtual_machine"});
    mergeWarnings(all, {"cpu_busy", "virtual_machine"});
    EXPECT_EQ(all, (W{"migrated", "virtual_machine", "cpu_busy"}));
}

}  // namespace
