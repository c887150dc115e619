#pragma once

#include <cstdint>
#include <optional>

// How fast the core runs plain integer work at this moment. On a virtual machine the physical
// core's other hardware thread may belong to another guest: the kernels then slow down by a
// third without any sign inside this one but this probe, which slows down with them.
class ThroughputProbe {
public:
    virtual ~ThroughputProbe() = default;
    // Time-stamp counter ticks per iteration of the probe's loop, the best of a few short
    // loops; nothing where the machine has no such probe.
    virtual std::optional<double> ticksPerIteration() = 0;
};

// The probe of this processor: twelve independent additions a step, timed with rdtscp, on
// x86-64 only; elsewhere it reports nothing. It loops until one loop comes within a few per
// cent of the fastest it has ever timed, or a few loops have passed: a core that runs slow
// through all of them is contended, one that was slow for a moment is not.
class TscThroughputProbe : public ThroughputProbe {
public:
    std::optional<double> ticksPerIteration() override;

private:
    std::optional<double> fastest_;
};

// One loop of the probe: ticks per iteration, or nothing when the thread moved to another CPU
// meanwhile (whose counter need not agree) or the machine has no such probe.
std::optional<double> timeAdditions(std::uint32_t iterations);
