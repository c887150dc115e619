#include "bench/ParallelRun.h"

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <fpu_control.h>
#include <poll.h>
#include <sched.h>

#include <gtest/gtest.h>

#include "bench/Affinity.h"
#include "bench/FloatingEnvironment.h"
#include "bench/KernelCheck.h"
#include "bench/Timing.h"
#include "tests/support/FakeEngine.h"

namespace {

// The CPUs this process may use, at most `count` of them.
std::vector<int> allowedCpus(std::size_t count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < count; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// Kernels that end at once on their bound, called from every thread, writing down what each
// thread saw when it ran them.
class ThreadedEngine : public RunEngine {
public:
    struct Seen {
        int cpu;
        int rounding;
        fpu_control_t x87;
        int integersEndedBeforeDouble;
    };

    std::function<void(Kernel kernel)> during;
    std::map<int, long double> integerEndsOn;  // by CPU, instead of the bound

    TimeOfDay now() override { return {12, 0, 0, 0}; }
    KernelResult integerKernel(std::uint8_t k) override {
        if (during) during(Kernel::Integer);
        const auto wrong = integerEndsOn.find(runningCpu());
        const KernelResult result{wrong != integerEndsOn.end() ? wrong->second : -50000000.0L * k,
                                  {12, 0, 0, 0},
                                  {12, 0, 0, 500}};
        integersEnded.fetch_add(1);
        return result;
    }
    KernelResult doubleKernel(std::uint8_t k) override {
        fpu_control_t x87;
        _FPU_GETCW(x87);
        const std::lock_guard lock(mutex);
        seen.push_back({runningCpu(), std::fegetround(), x87, integersEnded.load()});
        return {-25000000.0L * k, {12, 0, 0, 0}, {12, 0, 0, 250}};
    }
    KernelResult real48Kernel(std::uint8_t k) override {
        return {-5000000.0L * k, {12, 0, 0, 0}, {12, 0, 0, 100}};
    }

    std::mutex mutex;
    std::vector<Seen> seen;
    std::atomic<int> integersEnded{0};
};

class ParallelRunTest : public ::testing::Test {
protected:
    void SetUp() override { setFloatingEnvironment(); }
    void TearDown() override { setFloatingEnvironment(); }
    ThreadedEngine engine;
};

// Each of the run's threads measures with the floating environment of the thread that started
// the run, here a deliberately unusual one, not with the defaults a thread may start with.
TEST_F(ParallelRunTest, EachThreadRunsOnItsCpuWithTheStartingThreadsFloatingEnvironment) {
    const std::vector<int> cpus = allowedCpus(3);
    fpu_control_t unusual = _FPU_DOUBLE | _FPU_RC_ZERO | _FPU_MASK_IM | _FPU_MASK_DM |
                            _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
    _FPU_SETCW(unusual);
    std::fesetround(FE_UPWARD);  // both units' rounding, then the x87 word's as it stands
    fpu_control_t expected;
    _FPU_GETCW(expected);
    const int rounding = std::fegetround();

    ParallelRun run(engine, cpus, 2);
    run.wait();

    ASSERT_EQ(engine.seen.size(), cpus.size());
    std::vector<int> ranOn;
    for (const ThreadedEngine::Seen& seen : engine.seen) {
        EXPECT_EQ(seen.x87, expected);
        EXPECT_EQ(seen.rounding, rounding);
        ranOn.push_back(seen.cpu);
    }
    std::sort(ranOn.begin(), ranOn.end());
    EXPECT_EQ(ranOn, cpus);
    for (const ParallelRun::Thread& thread : run.finished()) EXPECT_EQ(thread.finished, 3);
}

// No thread starts the double kernel before every thread's integer kernel has ended, however
// long one of them takes.
TEST_F(ParallelRunTest, TheThreadsStartEachKernelTogether) {
    const std::vector<int> cpus = allowedCpus(4);
    std::atomic<int> calls{0};
    engine.during = [&](Kernel) {
        if (calls.fetch_add(1) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    ParallelRun run(engine, cpus, 2);
    run.wait();
    for (const ThreadedEngine::Seen& seen : engine.seen)
        EXPECT_EQ(seen.integersEndedBeforeDouble, static_cast<int>(cpus.size()));
}

// A thread whose kernel miscounted, or whose CPU refused it, ends alone; the others finish,
// and waiting reports the error.
TEST_F(ParallelRunTest, AThreadThatFailsEndsAloneAndWaitingReportsIt) {
    const std::vector<int> cpus = allowedCpus(2);
    ASSERT_EQ(cpus.size(), 2u) << "needs two CPUs";
    engine.integerEndsOn[cpus[1]] = -99999999.0L;
    {
        ParallelRun run(engine, cpus, 2);
        EXPECT_THROW(run.wait(), KernelMiscount);
        const auto threads = run.finished();
        EXPECT_EQ(threads[0].finished, 3);
        EXPECT_EQ(threads[0].kernels[2].x, -10000000.0L);
        EXPECT_EQ(threads[1].finished, 0);
    }
    engine.integerEndsOn.clear();
    ParallelRun refused(engine, {cpus[0], CPU_SETSIZE + 1}, 2);
    EXPECT_THROW(refused.wait(), std::system_error);
    EXPECT_EQ(refused.finished()[0].finished, 3);
}

// Under a limit of threads the system refuses one of them: those started before it end
// without a kernel and are joined (an unjoined one would end the process), and the run says how
// many it started of how many and why.
TEST_F(ParallelRunTest, AThreadTheSystemRefusesEndsTheRunBeforeAnyKernel) {
    const std::vector<int> cpus(4, allowedCpus(1).front());
    for (const std::size_t refused : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(refused);
        std::size_t started = 0;
        const ParallelRun::ThreadStart start = [&](std::function<void()> body) {
            if (started == refused)
                throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
            ++started;
            return std::thread(std::move(body));
        };
        try {
            ParallelRun run(engine, cpus, 2, start);
            ADD_FAILURE() << "every thread started";
        } catch (const ThreadsUnavailable& error) {
            EXPECT_EQ(error.started(), refused);
            EXPECT_EQ(error.wanted(), cpus.size());
            EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again);
        }
        EXPECT_EQ(engine.integersEnded.load(), 0);
        EXPECT_TRUE(engine.seen.empty());
    }
    ParallelRun run(engine, cpus, 2);  // the next run has all its threads again
    run.wait();
    EXPECT_EQ(engine.integersEnded.load(), 4);
}

// Each kernel's share of its CPU comes from the thread's CPU time around its call: a kernel
// that waits off its CPU gets little of it, one that computes gets more, and one too short to
// tell gets none.
TEST_F(ParallelRunTest, EachKernelKeepsItsShareOfTheCpu) {
    FakeEngine fake;
    fake.during = [](Kernel kernel, std::uint8_t) {
        if (kernel == Kernel::Integer) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (kernel == Kernel::Double)
            for (const double start = threadCpuSeconds(); threadCpuSeconds() - start < 0.02;) {
            }
    };
    ParallelRun run(fake, allowedCpus(1), 2);
    run.wait();
    const ParallelRun::Thread thread = run.finished().front();
    ASSERT_EQ(thread.finished, 3);
    const auto& shares = thread.cpuTimeShares;
    ASSERT_TRUE(shares[0] && shares[1]);
    EXPECT_LT(*shares[0], 0.5);
    EXPECT_GT(*shares[1], *shares[0]);
    EXPECT_LE(*shares[1], 1.01);
    EXPECT_EQ(shares[2], std::nullopt) << "a kernel that takes no time has no share";
}

TEST_F(ParallelRunTest, ItsDescriptorIsReadableOnceEveryThreadHasEnded) {
    std::atomic<bool> release{false};
    engine.during = [&](Kernel) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ParallelRun run(engine, allowedCpus(2), 2);
    pollfd ended{run.endedDescriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 50), 0);
    release.store(true);
    EXPECT_EQ(poll(&ended, 1, 10000), 1);
    run.wait();
}

}  // namespace
