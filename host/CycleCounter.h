#pragma once

#include <cstdint>
#include <optional>

// The processor cycles that the calling thread has spent in user space, for the effective clock
// frequency of a kernel. Not every machine offers one: most virtual machines give no
// performance counters to their guests, and perf_event_paranoid may forbid them.
class CycleCounter {
public:
    virtual ~CycleCounter() = default;
    // A running count, or nothing where the machine offers no counter.
    virtual std::optional<std::uint64_t> cycles() = 0;
};

// The hardware's counter through perf_event_open, opened once for the calling thread.
class PerfCycleCounter : public CycleCounter {
public:
    PerfCycleCounter();
    ~PerfCycleCounter() override;
    PerfCycleCounter(const PerfCycleCounter&) = delete;
    PerfCycleCounter& operator=(const PerfCycleCounter&) = delete;

    std::optional<std::uint64_t> cycles() override;

private:
    int fd_ = -1;
};
