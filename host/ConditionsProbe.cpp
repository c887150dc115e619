#include "host/ConditionsProbe.h"

#include <filesystem>
#include <fstream>

#include "host/CpuFacts.h"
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

}  // namespace

Cpu ConditionsProbe::readCpu() {
    return ::readCpu(root_, readThreadState(root_).cpu.value_or(0));
}

void ConditionsProbe::start() {
    conditions_ = Conditions{};
    before_ = {};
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
    // Last, so that the probe's own reading costs no cycles of the kernel's.
    b.cycles = cycles_.cycles();
}

void ConditionsProbe::afterKernel(Kernel kernel, double seconds) {
    const std::optional<std::uint64_t> cycles = cycles_.cycles();
    const Before& b = before_.at(kernelIndex(kernel));
    KernelConditions& k = conditions_.kernels.at(kernelIndex(kernel));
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
}
