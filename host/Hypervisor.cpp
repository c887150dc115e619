#include "host/Hypervisor.h"

#include <array>
#include <cstring>
#include <string_view>

#include <cpuid.h>

HypervisorId readHypervisorId() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & (1u << 31)) == 0) return {};
    // __get_cpuid refuses leaves above the highest basic one; the hypervisor range is apart.
    __cpuid(0x40000000, eax, ebx, ecx, edx);
    char signature[12];
    std::memcpy(signature, &ebx, 4);
    std::memcpy(signature + 4, &ecx, 4);
    std::memcpy(signature + 8, &edx, 4);
    return {true, std::string(signature, sizeof signature)};
}

std::optional<std::string> hypervisorVendor(const HypervisorId& id) {
    if (!id.present) return std::nullopt;
    // The signatures that util-linux's lscpu knows, by the names it shows.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kKnown{{
        {"KVMKVMKVM", "KVM"},
        {"Linux KVM Hv", "KVM"},
        {"Microsoft Hv", "Microsoft"},
        {"VMwareVMware", "VMware"},
        {"XenVMMXenVMM", "Xen"},
        {"prl hyperv  ", "Parallels"},
        {"VBoxVBoxVBox", "Oracle"},
        {"TCGTCGTCGTCG", "TCG"},
        {"ACRNACRNACRN", "ACRN"},
    }};
    const std::string_view text(id.signature.c_str());  // up to the first NUL
    for (const auto& [signature, vendor] : kKnown)
        if (text == signature) return std::string(vendor);
    if (text.find_first_not_of(' ') == std::string_view::npos) return "unknown";
    return std::string(text);
}
