#pragma once

#include <cstdint>
#include <optional>

#include "host/CycleCounter.h"

// A machine that offers no cycle counter, as most virtual machines do: tests of the console see
// the same conditions wherever they run, with no clock frequency measured.
class NoCycleCounter : public CycleCounter {
public:
    std::optional<std::uint64_t> cycles() override { return std::nullopt; }
};
