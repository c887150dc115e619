#include "host/ConditionsProbe.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/CpuFacts.h"
#include "host/SchedulerStats.h"
#include "host/SysFiles.h"

namespace {

// What the machine runs on: mains where a mains supply is online or a battery charges or is
// full, battery where one discharges or every mains supply is offline; nothing on a machine
// that reports no supply. A mouse's or a headset's battery (scope "Device") does not count.
std::optional<std::string> readPower(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::directory_iterator supplies(root / "sys/class/power_supply", error);
    if (error) return std::nullopt;
    bool mainsOnline = false, mainsOffline = false, discharging = false, charged = false;
    for (const auto& supply : supplies) {
        const std::filesystem::path path = supply.path();
        if (readFirstLine(path / "scope") == "Device") continue;
        const auto type = readFirstLine(path / "type");
        if (type == "Mains" || type == "USB") {
            if (const auto online = readInteger(path / "online"))
                (*online != 0 ? mainsOnline : mainsOffline) = true;
        } else if (type == "Battery") {
            const auto status = readFirstLine(path / "status");
            if (status == "Discharging") discharging = true;
            if (status == "Charging" || status == "Full") charged = true;
        }
    }
    if (mainsOnline) return "mains";
    if (discharging || mainsOffline) return "battery";
    if (charged) return "mains";
    return std::nullopt;
}

// The fourth field of /proc/loadavg is "running/total"; the running ones include this thread.
void readLoad(const std::filesystem::path& root, Conditions& c) {
    std::ifstream in(root / "proc/loadavg");
    double oneMinute = 0, fiveMinutes = 0, fifteenMinutes = 0;
    if (!(in >> oneMinute >> fiveMinutes >> fifteenMinutes)) return;
    c.loadAverage = oneMinute;
    int running = 0;
    char slash = 0;
    if (in >> running >> slash && slash == '/' && running >= 1) c.runnableOthers = running - 1;
}

// A machine seen without the thread's clocks and the core's probe.
class NoThroughputProbe : public ThroughputProbe {
public:
    std::optional<double> ticksPerIteration() override { return std::nullopt; }
};

class NoThreadClocks : public ThreadClocks {
public:
    std::optional<ClockReading> read() override { return std::nullopt; }
    std::optional<std::int64_t> involuntarySwitches() override { return std::nullopt; }
    std::optional<long> ticksPerSecond() override { return std::nullopt; }
};

NoThroughputProbe noThroughputProbe;
NoThreadClocks noThreadClocks;

// The probes that set the first best, once a process: a few, so that one that an interrupt
// hit does not become the measure of an uncontended core.
constexpr int kCalibrationProbes = 8;

std::optional<std::int64_t> difference(const std::optional<std::int64_t>& before,
                                       const std::optional<std::int64_t>& after) {
    if (!before || !after) return std::nullopt;
    return *after - *before;
}

// The steal on the CPUs the kernel ran on, as far as the thread's CPU at its start and end
// tell: a kernel that passed through a third CPU is warned about for its migrations anyway.
std::optional<double> stealMs(const std::map<int, std::int64_t>& before,
                              const std::map<int, std::int64_t>& after,
                              const std::optional<int>& cpuStart, const std::optional<int>& cpuEnd,
                              const std::optional<long>& ticksPerSecond) {
    if (!cpuStart || !cpuEnd || !ticksPerSecond) return std::nullopt;
    std::int64_t ticks = 0;
    std::vector<int> cpus{*cpuStart};
    if (*cpuEnd != *cpuStart) cpus.push_back(*cpuEnd);
    for (const int cpu : cpus) {
        const auto was = before.find(cpu);
        const auto is = after.find(cpu);
        if (was == before.end() || is == after.end() || is->second < was->second)
            return std::nullopt;
        ticks += is->second - was->second;
    }
    return static_cast<double>(ticks) * 1000 / static_cast<double>(*ticksPerSecond);
}

}  // namespace

ConditionsProbe::ConditionsProbe(std::filesystem::path root, CycleCounter& cycles,
                                 HypervisorId hypervisor)
    : ConditionsProbe(std::move(root), cycles, std::move(hypervisor), noThroughputProbe,
                      noThreadClocks) {}

Cpu ConditionsProbe::readCpu() {
    return ::readCpu(root_, readThreadState(root_).cpu.value_or(0));
}

std::optional<double> ConditionsProbe::contention() {
    const std::optional<double> ticks = throughput_.ticksPerIteration();
    if (!ticks || *ticks <= 0) return std::nullopt;
    if (!bestTicks_ || *ticks < *bestTicks_) bestTicks_ = ticks;
    return *ticks / *bestTicks_;
}

void ConditionsProbe::start() {
    conditions_ = Conditions{};
    before_ = {};
    if (!calibrated_) {
        for (int i = 0; i < kCalibrationProbes; ++i) contention();
        calibrated_ = true;
    }
    const ThreadState thread = readThreadState(root_);
    conditions_.virtualization = hypervisorVendor(hypervisor_);
    conditions_.clocksource =
        readFirstLine(root_ / "sys/devices/system/clocksource/clocksource0/current_clocksource");
    conditions_.boost = readBoost(root_, thread.cpu.value_or(0));
    readLoad(root_, conditions_);
    conditions_.power = readPower(root_);
    conditions_.scheduling = {thread.policy, thread.nice};
}

std::optional<std::int64_t> ConditionsProbe::throttleCount(int cpu, const char* name) const {
    return readInteger(cpuDirectory(root_, cpu) / "thermal_throttle" / name);
}

std::optional<double> ConditionsProbe::scalingMhz(int cpu) const {
    const auto kHz = readInteger(cpuDirectory(root_, cpu) / "cpufreq/scaling_cur_freq");
    return kHz ? std::optional<double>(static_cast<double>(*kHz) / 1000) : std::nullopt;
}

void ConditionsProbe::beforeKernel(Kernel kernel) {
    Before& b = before_.at(kernelIndex(kernel));
    b.thread = readThreadState(root_);
    KernelConditions& k = conditions_.kernels.at(kernelIndex(kernel));
    k = KernelConditions{};
    k.cpuStart = b.thread.cpu;
    if (b.thread.cpu) {
        b.throttleCore = throttleCount(*b.thread.cpu, "core_throttle_count");
        b.throttlePackage = throttleCount(*b.thread.cpu, "package_throttle_count");
        k.scalingMhzStart = scalingMhz(*b.thread.cpu);
    }
    k.contentionBefore = contention();
    b.stealTicks = readStealTicks(root_);
    b.runDelayNs = readRunDelayNs(root_);
    b.involuntarySwitches = clocks_.involuntarySwitches();
    // Last, so that the probe's own reading costs no cycles of the kernel's, and the clocks
    // closest to its own timing, so that its wall time is the kernel's and little more.
    b.cycles = cycles_.cycles();
    b.clocks = clocks_.read();
}

void ConditionsProbe::afterKernel(Kernel kernel, double seconds) {
    // In the reverse order of beforeKernel's, so that each difference spans the kernel and
    // little more.
    const std::optional<ClockReading> clocks = clocks_.read();
    const std::optional<std::uint64_t> cycles = cycles_.cycles();
    const std::optional<std::int64_t> switches = clocks_.involuntarySwitches();
    const std::optional<std::int64_t> runDelayNs = readRunDelayNs(root_);
    const std::map<int, std::int64_t> stealTicks = readStealTicks(root_);
    const Before& b = before_.at(kernelIndex(kernel));
    KernelConditions& k = conditions_.kernels.at(kernelIndex(kernel));
    if (clocks && b.clocks && clocks->wallSeconds > b.clocks->wallSeconds) {
        const double wall = clocks->wallSeconds - b.clocks->wallSeconds;
        k.wallMs = wall * 1000;
        k.cpuTimeShare = (clocks->cpuSeconds - b.clocks->cpuSeconds) / wall;
    }
    if (const auto waited = difference(b.runDelayNs, runDelayNs))
        k.runDelayMs = static_cast<double>(*waited) / 1e6;
    k.involuntarySwitches = difference(b.involuntarySwitches, switches);
    const ThreadState thread = readThreadState(root_);
    k.cpuEnd = thread.cpu;
    if (b.thread.migrations && thread.migrations)
        k.migrations = *thread.migrations - *b.thread.migrations;
    if (b.thread.cpu) {
        // The counters of the CPU the kernel started on: a kernel that moved is warned about
        // anyway.
        const auto core = throttleCount(*b.thread.cpu, "core_throttle_count");
        const auto package = throttleCount(*b.thread.cpu, "package_throttle_count");
        if (core && b.throttleCore) k.throttleCore = *core - *b.throttleCore;
        if (package && b.throttlePackage) k.throttlePackage = *package - *b.throttlePackage;
    }
    if (thread.cpu) k.scalingMhzEnd = scalingMhz(*thread.cpu);
    if (cycles && b.cycles && *cycles >= *b.cycles && seconds > 0)
        k.mhz = static_cast<double>(*cycles - *b.cycles) / seconds / 1e6;
    k.stealMs = stealMs(b.stealTicks, stealTicks, k.cpuStart, k.cpuEnd, clocks_.ticksPerSecond());
    k.contentionAfter = contention();
}
