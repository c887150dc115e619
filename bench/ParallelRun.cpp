#include "bench/ParallelRun.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "bench/Affinity.h"
#include "bench/KernelCheck.h"
#include "bench/Timing.h"

namespace {

// Blocks every signal in the calling thread for as long as it lives, so that the threads it
// creates start with every signal blocked.
class BlockedSignals {
public:
    BlockedSignals() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

}  // namespace

ParallelRun::ParallelRun(RunEngine& engine, const std::vector<int>& cpus, std::uint8_t k,
                         const ThreadStart& start)
    : environment_(currentFloatingEnvironment()),
      start_(static_cast<std::ptrdiff_t>(cpus.size())),
      running_(cpus.size()),
      ended_(eventfd(0, EFD_CLOEXEC)) {
    if (ended_ < 0) throw std::system_error(errno, systemMessageCategory(), "eventfd");
    for (const int cpu : cpus) {
        slots_.push_back(std::make_unique<Slot>());
        slots_.back()->cpu = cpu;
    }
    const BlockedSignals blocked;
    const ThreadStart startThread =
        start ? start : [](std::function<void()> body) { return std::thread(std::move(body)); };
    // A joinable thread destroyed unjoined ends the process: whatever stops the creation, the
    // threads already started are released without their kernels and joined before it leaves.
    auto releaseAndJoin = [this] {
        refused_ = true;
        created_.count_down();
        for (std::thread& thread : threads_) thread.join();
        close(ended_);
    };
    threads_.reserve(slots_.size());
    try {
        for (const auto& slot : slots_) {
            Slot* const own = slot.get();
            threads_.push_back(startThread([this, own, &engine, k] {
                created_.wait();
                if (!refused_) work(*own, engine, k);
            }));
        }
    } catch (const std::system_error& error) {
        releaseAndJoin();
        throw ThreadsUnavailable(error.code(), threads_.size(), slots_.size());
    } catch (...) {
        releaseAndJoin();
        throw;
    }
    created_.count_down();
}

ParallelRun::~ParallelRun() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    close(ended_);
}

void ParallelRun::work(Slot& slot, RunEngine& engine, std::uint8_t k) {
    try {
        if (!pinToCpu(slot.cpu))
            throw std::system_error(errno, systemMessageCategory(),
                                    "ЦП " + std::to_string(slot.cpu) + " недоступен");
        adoptFloatingEnvironment(environment_);
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            start_.arrive_and_wait();
            const Kernel kernel = kKernels[i];
            // The clocks are read around the call, never between the kernel's own readings;
            // the CPU time inside the wall time, so that a share cannot pass 1 by their order.
            const double wallStart = monotonicSeconds();
            const double cpuStart = threadCpuSeconds();
            const KernelResult result = kernel == Kernel::Integer  ? engine.integerKernel(k)
                                        : kernel == Kernel::Double ? engine.doubleKernel(k)
                                                                   : engine.real48Kernel(k);
            const double cpuTime = threadCpuSeconds() - cpuStart;
            const double wall = monotonicSeconds() - wallStart;
            checkCounter(kernel, k, result);
            slot.kernels[i] = result;
            slot.cpuTimeShares[i] = cpuTimeShare(cpuTime, wall);
            slot.finished.store(static_cast<int>(i) + 1, std::memory_order_release);
        }
    } catch (...) {
        slot.error = std::current_exception();
    }
    // A thread that ends early leaves the barrier, so that the others do not wait for it.
    if (slot.finished.load(std::memory_order_relaxed) < 3) start_.arrive_and_drop();
    if (running_.fetch_sub(1) == 1) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(ended_, &one, sizeof one);
    }
}

void ParallelRun::wait() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    for (const auto& slot : slots_)
        if (slot->error) std::rethrow_exception(slot->error);
}

std::vector<ParallelRun::Thread> ParallelRun::finished() const {
    std::vector<Thread> threads;
    for (const auto& slot : slots_) {
        Thread thread;
        thread.cpu = slot->cpu;
        thread.finished = slot->finished.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < static_cast<std::size_t>(thread.finished); ++i) {
            thread.kernels[i] = slot->kernels[i];
            thread.cpuTimeShares[i] = slot->cpuTimeShares[i];
        }
        threads.push_back(thread);
    }
    return threads;
}

void ParallelRun::abandon() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.detach();
}
