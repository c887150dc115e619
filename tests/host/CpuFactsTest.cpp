/*
 * Checks the CPU facts read from Linux's proc and sys trees without depending on the machine that
 * runs the tests. A test plants a few files in a fresh FixtureTree and passes its root to readCpu
 * or readBoost with a CPU number, so what is not planted counts as not reported. The parameterized
 * suites send one case struct at a time through a single test body, and parseCpuList is tested on
 * plain strings without a tree.
 */
#include "host/CpuFacts.h"

#include <gtest/gtest.h>

#include "host/SysFiles.h"
#include "tests/support/FixtureTree.h"

namespace {

TEST(CpuFacts, ModelGovernorOfTheCpuUsedLogicalCpusAndSmt) {
    const FixtureTree tree;
    // The first model name ends in two blanks that the expected model lacks, and processor 1 has
    // another name, so the value must be trimmed and taken from the first such line.
    tree.write("proc/cpuinfo",
               "processor\t: 0\nvendor_id\t: GenuineIntel\n"
               "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz  \n"
               "flags\t\t: fpu vme\n\nprocessor\t: 1\nmodel name\t: second\n");
    tree.write("sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "powersave\n");
    // The two governors differ, so reading cpu0 in place of the requested cpu3 would show.
    tree.write("sys/devices/system/cpu/cpu3/cpufreq/scaling_governor", "performance\n");
    tree.write("sys/devices/system/cpu/online", "0-5,8\n");
    tree.write("sys/devices/system/cpu/smt/active", "1\n");
    const Cpu cpu = readCpu(tree.root(), 3);
    EXPECT_EQ(cpu.model, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(cpu.governor, "performance");
    // 0-5 gives six CPUs and the 8 a seventh; counting up to the highest number would give 9.
    EXPECT_EQ(cpu.logical, 7);
    EXPECT_EQ(cpu.smt, true);
}

// Without the kernel's SMT switch, whether the CPU has a sibling thread.
TEST(CpuFacts, SmtFromTheSiblingsWhereTheKernelHasNoSwitch) {
    const FixtureTree tree;
    tree.write("sys/devices/system/cpu/cpu1/topology/thread_siblings_list", "1,9\n");
    tree.write("sys/devices/system/cpu/cpu2/topology/thread_siblings_list", "2\n");
    EXPECT_EQ(readCpu(tree.root(), 1).smt, true);
    EXPECT_EQ(readCpu(tree.root(), 2).smt, false);
}

TEST(CpuFacts, WhatLinuxDoesNotReportStaysEmpty) {
    const FixtureTree tree;
    // A model name line with nothing after its colon must give no model, not an empty string.
    tree.write("proc/cpuinfo", "processor\t: 0\nmodel name\t:\nBogoMIPS\t: 48.00\n");
    const Cpu cpu = readCpu(tree.root(), 0);
    EXPECT_EQ(cpu.model, std::nullopt);
    EXPECT_EQ(cpu.governor, std::nullopt);
    EXPECT_EQ(cpu.logical, std::nullopt);
    EXPECT_EQ(cpu.smt, std::nullopt);
    EXPECT_EQ(readBoost(tree.root(), 0), std::nullopt);
}

struct BoostCase {
    std::string file, text;
    std::optional<bool> boost;
};

class BoostTest : public testing::TestWithParam<BoostCase> {};

TEST_P(BoostTest, FromTheDriversSwitch) {
    const FixtureTree tree;
    tree.write(GetParam().file, GetParam().text);
    EXPECT_EQ(readBoost(tree.root(), 2), GetParam().boost);
}

// no_turbo has the opposite sense of boost, so its 1 expects false. The cpu2 row matches the CPU
// number the test passes.
INSTANTIATE_TEST_SUITE_P(
    Drivers, BoostTest,
    testing::Values(BoostCase{"sys/devices/system/cpu/cpufreq/boost", "1\n", true},
                    BoostCase{"sys/devices/system/cpu/cpufreq/boost", "0\n", false},
                    BoostCase{"sys/devices/system/cpu/intel_pstate/no_turbo", "1\n", false},
                    BoostCase{"sys/devices/system/cpu/intel_pstate/no_turbo", "0\n", true},
                    BoostCase{"sys/devices/system/cpu/cpu2/cpufreq/boost", "1\n", true},
                    BoostCase{"sys/devices/system/cpu/cpufreq/boost", "on\n", std::nullopt}));

struct CpuListCase {
    std::string text;
    std::optional<std::vector<int>> cpus;
};

class CpuListTest : public testing::TestWithParam<CpuListCase> {};

TEST_P(CpuListTest, Parses) {
    EXPECT_EQ(parseCpuList(GetParam().text), GetParam().cpus);
}

// A line end after the list is accepted but not required. One bad part rejects the whole text:
// 0,,1 does not give {0, 1}.
INSTANTIATE_TEST_SUITE_P(
    Lists, CpuListTest,
    testing::Values(CpuListCase{"0-14\n",
                                std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
                    CpuListCase{"0,2-3,7", std::vector<int>{0, 2, 3, 7}},
                    CpuListCase{"5", std::vector<int>{5}}, CpuListCase{"", std::nullopt},
                    CpuListCase{"3-1", std::nullopt}, CpuListCase{"0,,1", std::nullopt},
                    CpuListCase{"0-x", std::nullopt}));

}  // namespace
