/*
 * Gathers processor facts from procfs and sysfs files below a given root. The facts are looked up
 * independently, so one that cannot be read stays empty without stopping the others. The files of
 * a single CPU are reached through cpuDirectory.
 */
#include "host/CpuFacts.h"

#include <string>

#include "host/SysFiles.h"

std::filesystem::path cpuDirectory(const std::filesystem::path& root, int cpu) {
    return root / "sys/devices/system/cpu" / ("cpu" + std::to_string(cpu));
}

std::optional<std::vector<int>> onlineCpus(const std::filesystem::path& root) {
    const auto line = readFirstLine(root / "sys/devices/system/cpu/online");
    return line ? parseCpuList(*line) : std::nullopt;
}

Cpu readCpu(const std::filesystem::path& root, int cpu) {
    Cpu facts;
    facts.model = readKeyedValue(root / "proc/cpuinfo", "model name");
    facts.governor = readFirstLine(cpuDirectory(root, cpu) / "cpufreq/scaling_governor");
    if (const auto online = onlineCpus(root)) facts.logical = static_cast<int>(online->size());
    if (const auto active = readInteger(root / "sys/devices/system/cpu/smt/active")) {
        facts.smt = *active != 0;
    } else if (const auto siblings =
                   readFirstLine(cpuDirectory(root, cpu) / "topology/thread_siblings_list")) {
        // A list of "0,4" holds two threads and gives true, "0" alone gives false; one that does
        // not parse leaves smt empty.
        if (const auto list = parseCpuList(*siblings)) facts.smt = list->size() > 1;
    }
    return facts;
}

std::optional<bool> readBoost(const std::filesystem::path& root, int cpu) {
    const std::filesystem::path system = root / "sys/devices/system/cpu";
    // The first switch that yields an integer decides: a 0 here returns false without consulting
    // the later ones.
    if (const auto boost = readInteger(system / "cpufreq/boost")) return *boost != 0;
    if (const auto noTurbo = readInteger(system / "intel_pstate/no_turbo")) return *noTurbo == 0;
    if (const auto boost = readInteger(cpuDirectory(root, cpu) / "cpufreq/boost"))
        return *boost != 0;
    return std::nullopt;
}
