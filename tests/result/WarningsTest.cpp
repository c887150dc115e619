/*
 * Checks which warning codes warningsFor gives for a machine and the conditions of its three
 * kernels. Each table case starts from a machine that draws no warning, changes the few readings
 * it is about, and compares the whole list of codes, so an extra or misplaced code fails as well
 * as a missing one. The later tests call directly the functions that pick the worst figure among
 * the kernels, then the merging of several lists into one. A reading may be absent, and much of
 * the table pins down that absence is never taken for zero.
 */
#include "result/Warnings.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// A quiet machine: 15 CPUs, the performance governor, no hypervisor, the priority raised, and
// three kernels of a second each on one CPU at one frequency, each with 99.5 % of its CPU, a
// millisecond in the run queue, no steal and its core's probes near the best.
Cpu quietCpu() {
    // The 15 is the CPU count that the busy cases straddle: 14 other runnable tasks still leave
    // one CPU for the run, 15 do not.
    return {"CPU", "performance", 15, false};
}

Conditions quietConditions() {
    Conditions c;
    c.loadAverage = 1.0;
    c.runnableOthers = 0;
    c.power = "mains";
    c.scheduling = {"SCHED_OTHER", -20};
    // All three kernels start alike, so a case that alters one shows that a single bad kernel is
    // enough. The values are positional and follow the member order of KernelConditions; a member
    // added in the middle there shifts the later ones.
    for (KernelConditions& k : c.kernels)
        k = {2, 2, 0, 0, 0, 3000.0, 3000.0, 3000.0, 1000.0, 0.995, 1.0, 3, 0.0, 1.0, 1.02};
    return c;
}

// The change edits both structures in place, and warnings holds the complete list expected
// afterwards, in order; an empty list means that the change must stay silent.
struct WarningCase {
    const char* name;
    std::function<void(Cpu&, Conditions&)> change;
    std::vector<std::string> warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WarningCase. A failing case then shows its name instead of the raw bytes of the struct.
void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class WarningsTest : public testing::TestWithParam<WarningCase> {};

TEST_P(WarningsTest, EachConditionAtItsThreshold) {
    // Fresh copies for each case, so no change leaks into the next one.
    Cpu cpu = quietCpu();
    Conditions conditions = quietConditions();
    GetParam().change(cpu, conditions);
    EXPECT_EQ(warningsFor(cpu, conditions), GetParam().warnings);
}

using W = std::vector<std::string>;

// Most cases come in pairs around a limit, worked from the quiet values: 2850 MHz is exactly 95 %
// of 3000 and passes, 2849 does not; 3150 is exactly 5 % up and passes, 2800 is 6.7 % down and
// warns.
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
                        // With 15 CPUs known, one other task would be harmless; without the count
                        // it is enough to warn.
                        cpu.logical.reset();
                        c.runnableOthers = 1;
                    },
                    W{"cpu_busy"}},
        // The share counts what the machine's other tasks took; steal is given back to it.
        WarningCase{"98 % of its CPU", [](Cpu&, Conditions& c) { c.kernels[1].cpuTimeShare = 0.98; },
                    W{}},
        WarningCase{"less than 98 %",
                    [](Cpu&, Conditions& c) { c.kernels[1].cpuTimeShare = 0.979; },
                    W{"cpu_shared"}},
        WarningCase{"less than 98 % with 1.5 % stolen: not shared",
                    [](Cpu&, Conditions& c) {
                        // 0.97 plus 15 / 1000 stolen gives 0.985, which is over the limit of 0.98.
                        // The 15 ms are also too few for cpu_stolen.
                        c.kernels[0].cpuTimeShare = 0.97;
                        c.kernels[0].stealMs = 15;
                    },
                    W{}},
        WarningCase{"10 ms in the run queue of 1000",
                    [](Cpu&, Conditions& c) { c.kernels[2].runDelayMs = 10; }, W{}},
        WarningCase{"more than 1 % in the run queue",
                    [](Cpu&, Conditions& c) { c.kernels[2].runDelayMs = 10.5; }, W{"cpu_shared"}},
        WarningCase{"run queue without wall time decides nothing",
                    [](Cpu&, Conditions& c) {
                        // 500 ms would be half of the usual second, but without a wall time there
                        // is nothing to divide by.
                        c.kernels[2].wallMs.reset();
                        c.kernels[2].runDelayMs = 500;
                    },
                    W{}},
        WarningCase{"share unknown: the run queue decides",
                    [](Cpu&, Conditions& c) {
                        // The share is cleared in all three kernels, so the warning can only come
                        // from the delay: 400 of 1000 ms.
                        for (KernelConditions& k : c.kernels) k.cpuTimeShare.reset();
                        c.kernels[0].runDelayMs = 400;
                    },
                    W{"cpu_shared"}},
        WarningCase{"19 ms of steal is under two ticks",
                    [](Cpu&, Conditions& c) { c.kernels[1].stealMs = 19; }, W{}},
        WarningCase{"20 ms of steal, 2 % of the kernel",
                    [](Cpu&, Conditions& c) { c.kernels[1].stealMs = 20; }, W{"cpu_stolen"}},
        WarningCase{"30 ms of steal, 1 % of a longer kernel",
                    [](Cpu&, Conditions& c) {
                        // 30 ms is more than the 20 ms that warn above, but only 1 % of 3000 ms:
                        // the amount alone does not decide.
                        c.kernels[1].wallMs = 3000;
                        c.kernels[1].stealMs = 30;
                    },
                    W{}},
        WarningCase{"steal shared out of a kernel's CPU time",
                    [](Cpu&, Conditions& c) {
                        // Giving the steal back makes 0.9 + 0.05 = 0.95, still under 0.98, so both
                        // warnings are due.
                        c.kernels[0].cpuTimeShare = 0.9;
                        c.kernels[0].stealMs = 50;
                    },
                    W{"cpu_shared", "cpu_stolen"}},
        WarningCase{"steal without wall time decides nothing",
                    [](Cpu&, Conditions& c) {
                        c.kernels[0].wallMs.reset();
                        c.kernels[0].stealMs = 500;
                    },
                    W{}},
        WarningCase{"a probe 10 % above the best",
                    [](Cpu&, Conditions& c) { c.kernels[2].contentionAfter = 1.1; }, W{}},
        WarningCase{"a probe before a kernel more than 10 % above",
                    [](Cpu&, Conditions& c) { c.kernels[2].contentionBefore = 1.11; },
                    W{"core_contended"}},
        WarningCase{"only the probe after, more than 10 % above",
                    [](Cpu&, Conditions& c) {
                        // One of the two probes is enough; the missing one neither warns nor hides
                        // the other.
                        c.kernels[0].contentionBefore.reset();
                        c.kernels[0].contentionAfter = 1.35;
                    },
                    W{"core_contended"}},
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
                        // Without a migration count, a kernel that ends on another CPU than it
                        // began on still counts as migrated.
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
                        // Default values stand for nothing reported. An unreported nice value must
                        // stay silent here, although a reported 0 warns above.
                        cpu = Cpu{};
                        c = Conditions{};
                    },
                    W{}},
        WarningCase{"several, in their order",
                    [](Cpu&, Conditions& c) {
                        // The changes are made in another order than the expected list,
                        // virtualization first though its code comes last, so the order is that of
                        // warningsFor.
                        c.virtualization = "KVM";
                        c.kernels[1].migrations = 2;
                        c.runnableOthers = 20;
                        c.kernels[0].contentionAfter = 1.5;
                        c.kernels[2].cpuTimeShare = 0.5;
                    },
                    W{"cpu_busy", "cpu_shared", "core_contended", "migrated",
                      "virtual_machine"}}));

// The figures that the lines show: the worst kernel's, each over the kernels that have it.
TEST(Warnings, WorstFiguresOverTheKernelsThatHaveThem) {
    Conditions c = quietConditions();
    // A kernel with no readings has to be skipped; counted as zero, it would become the lowest
    // share.
    c.kernels[0] = {};
    c.kernels[1].cpuTimeShare = 0.6;
    c.kernels[1].stealMs = 300;  // 0.3 of its second
    c.kernels[2].cpuTimeShare = 0.8;
    c.kernels[2].runDelayMs = 150;
    c.kernels[2].stealMs = 25;
    c.kernels[2].contentionBefore = 1.4;
    EXPECT_EQ(lowestCpuTimeShare(c), 0.6);
    // Kernel 1 has 0.6 + 0.3 = 0.9 and kernel 2 has 0.8 + 0.025 = 0.825, so the lowest share after
    // giving back steal belongs to another kernel than the lowest raw share. The sum is rounded,
    // hence the tolerance.
    EXPECT_NEAR(*lowestShareWithoutSteal(c), 0.825, 1e-12);
    EXPECT_EQ(largestRunDelayShare(c), 0.15);
    // Stops the test here if there is no value, since the next lines dereference it.
    ASSERT_TRUE(largestSteal(c));
    EXPECT_EQ(largestSteal(c)->ms, 300);
    EXPECT_DOUBLE_EQ(largestSteal(c)->share, 0.3);
    // The largest value is a probe before a kernel, so both probes of each kernel take part.
    EXPECT_EQ(largestContention(c), 1.4);

    // With no kernel reporting, each function returns no value rather than a zero that would pass
    // for a measurement.
    const Conditions unknown;
    EXPECT_EQ(lowestCpuTimeShare(unknown), std::nullopt);
    EXPECT_EQ(lowestShareWithoutSteal(unknown), std::nullopt);
    EXPECT_EQ(largestRunDelayShare(unknown), std::nullopt);
    EXPECT_FALSE(largestSteal(unknown));
    EXPECT_EQ(largestContention(unknown), std::nullopt);
}

TEST(Warnings, MergedOnceEachInTheOrderFirstSeen) {
    std::vector<std::string> all;
    mergeWarnings(all, {"migrated", "virtual_machine"});
    // The repeated code is dropped and the new one goes to the end, so cpu_busy comes last here
    // although warningsFor puts it ahead of the other two.
    mergeWarnings(all, {"cpu_busy", "virtual_machine"});
    EXPECT_EQ(all, (W{"migrated", "virtual_machine", "cpu_busy"}));
}

}  // namespace
