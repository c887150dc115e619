#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What Linux tells about the processor a run measured; a field is empty where the system does
// not report it (no "model name" line on some architectures and virtual machines, no cpufreq
// directory without a frequency driver).
struct CpuInfo {
    std::optional<std::string> model;
    std::optional<std::string> governor;
};

CpuInfo readCpuInfo(const std::filesystem::path& cpuinfo = "/proc/cpuinfo",
                    const std::filesystem::path& governor =
                        "/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor");
