#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bench/Kernel.h"
#include "bench/Kernels.h"
#include "bench/Timing.h"

// One benchmark run: the three kernels in turn, each score shown as soon as its kernel ends,
// and a run shorter than a second repeated with five times the work until one lasts a second
// or the workload factor has reached 250. Only the accepted run is logged and charted.
//
// The run is toolkit-free: it drives the windows through RunWindow, measures through
// RunEngine and logs through RunLog, so the desktop window, the console and the tests are
// three faces of the same run.

enum class Button { Start, Exit, AboutProgram, AboutTest };  // BitBtn1, BitBtn2, BitBtn3, BitBtn4

// The window operations that a run needs, and nothing more.
class RunWindow {
public:
    virtual ~RunWindow() = default;
    virtual void setCaption(Kernel kernel, const std::string& text) = 0;
    virtual std::string caption(Kernel kernel) const = 0;
    virtual void setButtonEnabled(Button button, bool enabled) = 0;
    virtual void showProgress() = 0;  // not modal
    virtual void hideProgress() = 0;
    virtual void setProgress(int position) = 0;  // 0 to 3
    // Handles what is pending and returns.
    virtual void processMessages() = 0;
    // Sets the "Ваш ЦП " bar (point 0) of a series; the chart redraws at the next messages.
    virtual void setBarLength(Kernel kernel, std::int64_t length) = 0;
    // Starts the Start command again exactly as a click on its button would; the new run
    // executes nested inside the calling one.
    virtual void restartAsClick() = 0;
};

// What is measured, and the clock of the run itself.
class RunEngine {
public:
    virtual ~RunEngine() = default;
    virtual TimeOfDay now() = 0;
    virtual KernelResult integerKernel(std::uint8_t k) = 0;
    virtual KernelResult doubleKernel(std::uint8_t k) = 0;
    virtual KernelResult real48Kernel(std::uint8_t k) = 0;
};

// The real kernels and the monotonic clock.
class HardwareEngine : public RunEngine {
public:
    TimeOfDay now() override { return readTimeOfDay(); }
    KernelResult integerKernel(std::uint8_t k) override { return ::integerKernel(k); }
    KernelResult doubleKernel(std::uint8_t k) override { return ::doubleKernel(k); }
    KernelResult real48Kernel(std::uint8_t k) override { return ::real48Kernel(k); }
};

// Where an accepted run's three caption texts go.
class RunLog {
public:
    virtual ~RunLog() = default;
    virtual void append(const std::string& integerScore, const std::string& doubleScore,
                        const std::string& real48Score) = 0;
};

class BenchmarkRun {
public:
    BenchmarkRun(RunWindow& window, RunEngine& engine, RunLog& log)
        : window_(window), engine_(engine), log_(log) {}

    // k belongs to the caller and is only ever 2, 10, 50 or 250; it keeps its last value.
    // Throws a FloatingPointError, or a KernelMiscount when a kernel did not end on its bound;
    // either way the run logs and charts nothing and leaves the window idle.
    void run(std::uint8_t& k);
    // One run at k however long it lasts, for repeats of a run that has already chosen its k:
    // escalating a repeat that ended just short of a second would set runs of two workloads
    // side by side in one summary. Throws as run() does.
    void runAt(std::uint8_t k);

    // The whole time of the last accepted run, from before the progress window was shown to
    // the end of the 48-bit kernel.
    long double acceptedSeconds() const { return acceptedSeconds_; }

    static constexpr std::uint8_t kMaxWorkload = 250;

private:
    void setButtonsEnabled(bool enabled);
    void restoreIdle();
    // The run that both run() and runAt() make; only the first escalates.
    void measure(std::uint8_t& k, bool escalate);

    RunWindow& window_;
    RunEngine& engine_;
    RunLog& log_;
    long double acceptedSeconds_ = 0;
};
