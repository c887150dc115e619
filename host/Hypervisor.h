#pragma once

#include <optional>
#include <string>

// What the processor says about a hypervisor beneath it: CPUID leaf 1 sets bit 31 of ECX
// under one, and leaf 0x40000000 gives the hypervisor's 12-character signature.
struct HypervisorId {
    bool present = false;
    std::string signature;  // as the processor returns it, padded with NULs
};

HypervisorId readHypervisorId();

// The hypervisor's vendor as lscpu names it ("KVM", "Microsoft", "VMware", "Xen", ...), the
// signature itself for one it does not know, or nothing on bare metal.
std::optional<std::string> hypervisorVendor(const HypervisorId& id);
