#include "host/ConditionsProbe.h"

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ProbingEngine.h"
#include "result/Warnings.h"
#include "tests/support/FixtureTree.h"

namespace {

// A counter that advances by a set number of cycles each time a kernel runs.
class FakeCycleCounter : public CycleCounter {
public:
    std::optional<std::uint64_t> cycles() override { return count; }
    std::optional<std::uint64_t> count = 1000;
};

// Clocks that a kernel advances by hand; every reading is there unless a test takes it away.
class FakeThreadClocks : public ThreadClocks {
public:
    std::optional<ClockReading> read() override { return clocks; }
    std::optional<std::int64_t> involuntarySwitches() override { return switches; }
    std::optional<long> ticksPerSecond() override { return hz; }

    std::optional<ClockReading> clocks = ClockReading{100.0, 20.0};
    std::optional<std::int64_t> switches = 40;
    std::optional<long> hz = 100;
};

// A probe that reads the given ticks per iteration in turn, and nothing once they run out.
class FakeThroughputProbe : public ThroughputProbe {
public:
    std::optional<double> ticksPerIteration() override {
        if (readings.empty()) return std::nullopt;
        const double ticks = readings.front();
        readings.pop_front();
        return ticks;
    }
    std::deque<double> readings;
};

// Kernels that last the given seconds (whole milliseconds) and change the machine meanwhile,
// as a busy or a hot machine would.
class ChangingEngine : public RunEngine {
public:
    TimeOfDay now() override { return {10, 0, 0, 0}; }
    KernelResult integerKernel(std::uint8_t) override { return kernel(0); }
    KernelResult doubleKernel(std::uint8_t) override { return kernel(1); }
    KernelResult real48Kernel(std::uint8_t) override { return kernel(2); }

    std::array<int, 3> milliseconds{500, 250, 1000};
    std::array<std::function<void()>, 3> during;

private:
    KernelResult kernel(std::size_t i) {
        if (during[i]) during[i]();
        return {-1.0L, {10, 0, 0, 0}, {10, 0, milliseconds[i] / 1000, milliseconds[i] % 1000}};
    }
};

void writeMachine(const FixtureTree& tree) {
    tree.write("proc/loadavg", "1.03 0.80 0.61 3/312 9205\n");
    tree.write("sys/devices/system/clocksource/clocksource0/current_clocksource", "kvm-clock\n");
    tree.write("sys/devices/system/cpu/cpufreq/boost", "1\n");
    for (int cpu : {3, 4}) {
        const std::string dir = "sys/devices/system/cpu/cpu" + std::to_string(cpu);
        tree.write(dir + "/thermal_throttle/core_throttle_count", "7\n");
        tree.write(dir + "/thermal_throttle/package_throttle_count", "2\n");
        tree.write(dir + "/cpufreq/scaling_cur_freq", "3000000\n");
    }
    tree.writeThread(3, -20, 0, 40);
}

TEST(ConditionsProbe, TheMachineAtTheStart) {
    const FixtureTree tree;
    writeMachine(tree);
    tree.write("sys/class/power_supply/AC/type", "Mains\n");
    tree.write("sys/class/power_supply/AC/online", "1\n");
    FakeCycleCounter cycles;
    ConditionsProbe probe(tree.root(), cycles, {true, "KVMKVMKVM"});
    probe.start();
    const Conditions& c = probe.conditions();
    EXPECT_EQ(c.virtualization, "KVM");
    EXPECT_EQ(c.clocksource, "kvm-clock");
    EXPECT_EQ(c.boost, true);
    EXPECT_EQ(c.loadAverage, 1.03);
    EXPECT_EQ(c.runnableOthers, 2);  // three running, this one among them
    EXPECT_EQ(c.power, "mains");
    EXPECT_EQ(c.scheduling.policy, "SCHED_OTHER");
    EXPECT_EQ(c.scheduling.nice, -20);
}

TEST(ConditionsProbe, AroundEachKernelInTheRunsOrder) {
    const FixtureTree tree;
    writeMachine(tree);
    FakeCycleCounter cycles;
    ConditionsProbe probe(tree.root(), cycles, {});
    ChangingEngine engine;
    std::vector<int> order;
    // The integer kernel runs quietly at 2,000 MHz; the double kernel is throttled twice and
    // cpufreq drops; the 48-bit kernel moves from CPU 3 to CPU 4 and counts no cycles.
    engine.during[0] = [&] {
        order.push_back(0);
        *cycles.count += 1'000'000'000;
    };
    engine.during[1] = [&] {
        order.push_back(1);
        *cycles.count += 450'000'000;
        tree.write("sys/devices/system/cpu/cpu3/thermal_throttle/core_throttle_count", "9\n");
        tree.write("sys/devices/system/cpu/cpu3/cpufreq/scaling_cur_freq", "2400000\n");
    };
    engine.during[2] = [&] {
        order.push_back(2);
        tree.writeThread(4, -20, 0, 43);
        cycles.count.reset();
    };
    ProbingEngine probing(engine, probe);
    probe.start();
    probing.integerKernel(2);
    probing.doubleKernel(2);
    probing.real48Kernel(2);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    const auto& k = probe.conditions().kernels;
    EXPECT_EQ(k[0].cpuStart, 3);
    EXPECT_EQ(k[0].cpuEnd, 3);
    EXPECT_EQ(k[0].migrations, 0);
    EXPECT_EQ(k[0].throttleCore, 0);
    EXPECT_EQ(k[0].throttlePackage, 0);
    EXPECT_DOUBLE_EQ(*k[0].mhz, 2000.0);
    EXPECT_EQ(k[0].scalingMhzStart, 3000.0);

    EXPECT_EQ(k[1].throttleCore, 2);
    EXPECT_EQ(k[1].throttlePackage, 0);
    EXPECT_DOUBLE_EQ(*k[1].mhz, 1800.0);
    EXPECT_EQ(k[1].scalingMhzStart, 3000.0);
    EXPECT_EQ(k[1].scalingMhzEnd, 2400.0);

    EXPECT_EQ(k[2].cpuStart, 3);
    EXPECT_EQ(k[2].cpuEnd, 4);
    EXPECT_EQ(k[2].migrations, 3);
    EXPECT_EQ(k[2].mhz, std::nullopt);
    EXPECT_EQ(k[2].scalingMhzEnd, 3000.0);  // of CPU 4, where it ended

    // A new run starts from nothing.
    probe.start();
    EXPECT_EQ(probe.conditions().kernels[1].throttleCore, std::nullopt);
}

TEST(ConditionsProbe, NothingReportedIsNull) {
    const FixtureTree tree;
    FakeCycleCounter cycles;
    cycles.count.reset();
    ConditionsProbe probe(tree.root(), cycles, {});
    probe.start();
    probe.beforeKernel(Kernel::Integer);
    probe.afterKernel(Kernel::Integer, 0.5);
    const Conditions& c = probe.conditions();
    EXPECT_EQ(c.virtualization, std::nullopt);
    EXPECT_EQ(c.loadAverage, std::nullopt);
    EXPECT_EQ(c.runnableOthers, std::nullopt);
    EXPECT_EQ(c.power, std::nullopt);
    EXPECT_EQ(c.scheduling.nice, std::nullopt);
    EXPECT_EQ(c.kernels[0].cpuStart, std::nullopt);
    EXPECT_EQ(c.kernels[0].migrations, std::nullopt);
    EXPECT_EQ(c.kernels[0].throttleCore, std::nullopt);
    EXPECT_EQ(c.kernels[0].mhz, std::nullopt);
}

// /proc/stat with the given steal ticks for CPUs 3 and 4.
void writeSteal(const FixtureTree& tree, int cpu3, int cpu4) {
    tree.write("proc/stat", "cpu  10 0 10 100 0 0 0 " + std::to_string(cpu3 + cpu4) +
                                " 0 0\n"
                                "cpu3 5 0 5 50 0 0 0 " +
                                std::to_string(cpu3) +
                                " 0 0\n"
                                "cpu4 5 0 5 50 0 0 0 " +
                                std::to_string(cpu4) + " 0 0\nintr 1 2 3\n");
}

void writeRunDelay(const FixtureTree& tree, std::int64_t waitedNs) {
    tree.write("proc/thread-self/schedstat", "5000000 " + std::to_string(waitedNs) + " 12\n");
}

// The integer kernel has its CPU to itself but for a short wait; the double kernel shares it
// and loses 30 ms of its 250 to another task and 20 ms to the hypervisor; the 48-bit kernel
// moves from CPU 3 to CPU 4, and the steal of both counts.
TEST(ConditionsProbe, WhatEachKernelGotOfItsCpu) {
    const FixtureTree tree;
    writeMachine(tree);
    writeSteal(tree, 100, 500);
    writeRunDelay(tree, 1'000'000);
    FakeCycleCounter cycles;
    FakeThroughputProbe throughput;
    FakeThreadClocks clocks;
    ConditionsProbe probe(tree.root(), cycles, {}, throughput, clocks);
    ChangingEngine engine;
    const auto pass = [&](double wall, double cpu, std::int64_t switches) {
        clocks.clocks->wallSeconds += wall;
        clocks.clocks->cpuSeconds += cpu;
        *clocks.switches += switches;
    };
    engine.during[0] = [&] {
        pass(0.5, 0.5, 0);
        writeRunDelay(tree, 1'250'000);
    };
    engine.during[1] = [&] {
        pass(0.25, 0.2, 6);
        writeRunDelay(tree, 31'250'000);
        writeSteal(tree, 102, 500);
    };
    engine.during[2] = [&] {
        pass(1.0, 1.0, 1);
        tree.writeThread(4, -20, 0, 41);
        writeSteal(tree, 103, 503);
    };
    ProbingEngine probing(engine, probe);
    probe.start();
    probing.integerKernel(2);
    probing.doubleKernel(2);
    probing.real48Kernel(2);

    const auto& k = probe.conditions().kernels;
    EXPECT_DOUBLE_EQ(*k[0].wallMs, 500);
    EXPECT_DOUBLE_EQ(*k[0].cpuTimeShare, 1.0);
    EXPECT_DOUBLE_EQ(*k[0].runDelayMs, 0.25);
    EXPECT_EQ(k[0].involuntarySwitches, 0);
    EXPECT_EQ(k[0].stealMs, 0.0);

    EXPECT_DOUBLE_EQ(*k[1].wallMs, 250);
    EXPECT_NEAR(*k[1].cpuTimeShare, 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(*k[1].runDelayMs, 30);
    EXPECT_EQ(k[1].involuntarySwitches, 6);
    EXPECT_EQ(k[1].stealMs, 20.0);  // two ticks of 10 ms

    EXPECT_EQ(k[2].cpuStart, 3);
    EXPECT_EQ(k[2].cpuEnd, 4);
    EXPECT_EQ(k[2].stealMs, 40.0);  // one tick on CPU 3 and three on CPU 4
    EXPECT_EQ(k[2].runDelayMs, 0.0);
}

// Without schedstat, /proc/stat, USER_HZ or the clocks, each figure is empty on its own; a
// CPU whose steal line is malformed or that /proc/stat lacks leaves the steal empty too.
TEST(ConditionsProbe, CpuTimeAndStealAreEmptyWhereNotReported) {
    const FixtureTree tree;
    writeMachine(tree);
    FakeCycleCounter cycles;
    FakeThroughputProbe throughput;
    FakeThreadClocks clocks;
    ConditionsProbe probe(tree.root(), cycles, {}, throughput, clocks);
    ChangingEngine engine;
    ProbingEngine probing(engine, probe);
    probe.start();
    clocks.clocks.reset();
    clocks.switches.reset();
    probing.integerKernel(2);
    const KernelConditions& first = probe.conditions().kernels[0];
    EXPECT_EQ(first.wallMs, std::nullopt);
    EXPECT_EQ(first.cpuTimeShare, std::nullopt);
    EXPECT_EQ(first.involuntarySwitches, std::nullopt);
    EXPECT_EQ(first.runDelayMs, std::nullopt);
    EXPECT_EQ(first.stealMs, std::nullopt);
    EXPECT_EQ(first.contentionBefore, std::nullopt);
    EXPECT_EQ(first.contentionAfter, std::nullopt);

    const auto stealOf = [&](const std::string& cpu3Line, int endCpu, std::optional<long> hz) {
        clocks.hz = hz;
        tree.writeThread(3, -20, 0, 40);
        tree.write("proc/stat", cpu3Line + "cpu4 5 0 5 50 0 0 0 9 0 0\n");
        engine.during[1] = [&, endCpu] { tree.writeThread(endCpu, -20, 0, 40); };
        probing.doubleKernel(2);
        return probe.conditions().kernels[1].stealMs;
    };
    EXPECT_EQ(stealOf("cpu3 5 0 5 50 0 0 0 7 0 0\n", 3, 100), 0.0);
    EXPECT_EQ(stealOf("cpu3 5 0 5 50 0 0 0 7 0 0\n", 3, std::nullopt), std::nullopt);
    EXPECT_EQ(stealOf("cpu3 5 0 5 50 0 0\n", 3, 100), std::nullopt);
    EXPECT_EQ(stealOf("cpu3 5 0 5 50 0 0\n", 4, 100), std::nullopt);
    EXPECT_EQ(stealOf("", 3, 100), std::nullopt);
}

// The best probe starts from a few at the start of the first run and only ever falls: each
// kernel's probes are ratios to the best so far, the probe itself among them.
TEST(ConditionsProbe, ContentionIsEachProbeOverTheBestSeen) {
    const FixtureTree tree;
    FakeCycleCounter cycles;
    FakeThroughputProbe throughput;
    FakeThreadClocks clocks;
    throughput.readings = {2.2, 2.0, 2.1, 2.5, 2.3, 2.0, 2.05, 2.4,  // calibration
                           2.6, 2.0, 1.6, 2.4, 3.2};
    ConditionsProbe probe(tree.root(), cycles, {}, throughput, clocks);
    probe.start();
    probe.beforeKernel(Kernel::Integer);
    probe.afterKernel(Kernel::Integer, 0.5);
    probe.beforeKernel(Kernel::Double);
    probe.afterKernel(Kernel::Double, 0.5);
    const auto& k = probe.conditions().kernels;
    EXPECT_DOUBLE_EQ(*k[0].contentionBefore, 1.3);
    EXPECT_DOUBLE_EQ(*k[0].contentionAfter, 1.0);
    EXPECT_DOUBLE_EQ(*k[1].contentionBefore, 1.0);  // a new best
    EXPECT_DOUBLE_EQ(*k[1].contentionAfter, 1.5);

    // A second run is not calibrated again, and keeps the best it had.
    probe.start();
    probe.beforeKernel(Kernel::Integer);
    probe.afterKernel(Kernel::Integer, 0.5);
    EXPECT_DOUBLE_EQ(*probe.conditions().kernels[0].contentionBefore, 2.0);
    EXPECT_EQ(probe.conditions().kernels[0].contentionAfter, std::nullopt);  // none left
}

// What a run's readings come to, from the core's probes and the thread's clocks through to the
// warnings that a result lists: a slow probe on either side of any kernel marks the run.
struct ReadingsCase {
    const char* name;
    std::vector<double> probes;       // ticks per iteration, before and after each kernel
    std::array<double, 3> cpuShares;  // what each kernel got of its wall time
    std::vector<std::string> warnings;
};

class ReadingsTest : public testing::TestWithParam<ReadingsCase> {};

TEST_P(ReadingsTest, WarnOfWhatSharedTheCpuOrTheCore) {
    const FixtureTree tree;
    FakeCycleCounter cycles;
    FakeThroughputProbe throughput;
    FakeThreadClocks clocks;
    throughput.readings = {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0};  // calibration
    throughput.readings.insert(throughput.readings.end(), GetParam().probes.begin(),
                               GetParam().probes.end());
    ConditionsProbe probe(tree.root(), cycles, {}, throughput, clocks);
    ChangingEngine engine;
    for (std::size_t i = 0; i < kKernels.size(); ++i)
        engine.during[i] = [&, i] {
            const double wall = engine.milliseconds[i] / 1000.0;
            clocks.clocks->wallSeconds += wall;
            clocks.clocks->cpuSeconds += wall * GetParam().cpuShares[i];
        };
    ProbingEngine probing(engine, probe);
    probe.start();
    probing.integerKernel(2);
    probing.doubleKernel(2);
    probing.real48Kernel(2);
    EXPECT_EQ(warningsFor(Cpu{}, probe.conditions()), GetParam().warnings);
}

using W = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    ConditionsProbe, ReadingsTest,
    testing::Values(ReadingsCase{"Quiet", {2.0, 2.0, 2.0, 2.0, 2.0, 2.0}, {1.0, 1.0, 1.0}, W{}},
                    ReadingsCase{"ProbesWithinTenPerCent",
                                 {2.18, 2.0, 2.1, 2.0, 2.0, 2.15},
                                 {1.0, 1.0, 0.99},
                                 W{}},
                    ReadingsCase{"SlowBeforeThe48BitKernel",
                                 {2.0, 2.0, 2.0, 2.0, 2.3, 2.0},
                                 {1.0, 1.0, 1.0},
                                 W{"core_contended"}},
                    ReadingsCase{"SlowAfterTheIntegerKernel",
                                 {2.0, 2.6, 2.0, 2.0, 2.0, 2.0},
                                 {1.0, 1.0, 1.0},
                                 W{"core_contended"}},
                    ReadingsCase{"AnotherTaskOnTheCpu",
                                 {2.0, 2.0, 2.0, 2.0, 2.0, 2.0},
                                 {1.0, 0.9, 1.0},
                                 W{"cpu_shared"}},
                    ReadingsCase{"Both",
                                 {2.0, 2.0, 2.7, 2.0, 2.0, 2.0},
                                 {0.5, 1.0, 1.0},
                                 W{"cpu_shared", "core_contended"}}),
    [](const testing::TestParamInfo<ReadingsCase>& c) { return std::string(c.param.name); });

struct Supply {
    std::string name, type, key, value;
};

struct PowerCase {
    std::vector<Supply> supplies;
    std::optional<std::string> power;
};

class PowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(PowerTest, MainsOrBattery) {
    const FixtureTree tree;
    tree.write("sys/class/power_supply/.keep", "");
    for (const Supply& s : GetParam().supplies) {
        tree.write("sys/class/power_supply/" + s.name + "/type", s.type + "\n");
        tree.write("sys/class/power_supply/" + s.name + "/" + s.key, s.value + "\n");
    }
    FakeCycleCounter cycles;
    ConditionsProbe probe(tree.root(), cycles, {});
    probe.start();
    EXPECT_EQ(probe.conditions().power, GetParam().power);
}

INSTANTIATE_TEST_SUITE_P(
    Supplies, PowerTest,
    testing::Values(
        PowerCase{{}, std::nullopt},
        PowerCase{{{"AC", "Mains", "online", "1"}, {"BAT0", "Battery", "status", "Full"}}, "mains"},
        PowerCase{{{"AC", "Mains", "online", "0"}, {"BAT0", "Battery", "status", "Unknown"}},
                  "battery"},
        PowerCase{{{"BAT0", "Battery", "status", "Discharging"}}, "battery"},
        PowerCase{{{"BAT0", "Battery", "status", "Charging"}}, "mains"},
        // A wireless mouse's battery says nothing about the machine's power.
        PowerCase{{{"hidpp_battery_0", "Battery", "scope", "Device"}}, std::nullopt}));

}  // namespace
