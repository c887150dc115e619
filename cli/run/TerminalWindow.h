#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bench/BenchmarkRun.h"
#include "cli/terminal/Progress.h"

// The log of a window whose runs write no record: --no-log, and the placed runs, which keep
// none.
class NoLog : public RunLog {
public:
    void append(const std::string&, const std::string&, const std::string&) override {}
};

// The console's face of the benchmark run. Like the main window it owns the workload factor,
// starting at 2 and kept from one run to the next, and start() is its Start command: a run
// too short to accept restarts itself through restartAsClick(), nested inside the first, as a
// click on the window's button would. Progress stands for the progress window; the captions
// and the "Ваш ЦП " bars are kept for the report that follows the run, and the terminal has no
// buttons to lock.
class TerminalWindow : public RunWindow {
public:
    TerminalWindow(RunEngine& engine, RunLog& log, Progress& progress)
        : progress_(progress), run_(*this, engine, log) {}

    void start() { run_.run(k_); }
    // Another run at the k that start() chose, accepted however long it lasts, so that the runs
    // of one --repeat share their workload and their summary names the k of every run.
    void repeat() { run_.runAt(k_); }

    std::uint8_t k() const { return k_; }
    long double acceptedSeconds() const { return run_.acceptedSeconds(); }
    // Set only by an accepted run, from its caption texts.
    std::int64_t barLength(Kernel kernel) const { return bars_[kernelIndex(kernel)]; }

    void setCaption(Kernel kernel, const std::string& text) override;
    std::string caption(Kernel kernel) const override;
    void setButtonEnabled(Button, bool) override {}
    void showProgress() override { progress_.show(k_); }
    void hideProgress() override { progress_.hide(); }
    void setProgress(int position) override { progress_.setPosition(position); }
    // The run's message points are where a stop signal takes effect.
    void processMessages() override;
    void setBarLength(Kernel kernel, std::int64_t length) override;
    void restartAsClick() override;

private:
    Progress& progress_;
    std::uint8_t k_ = 2;
    std::array<std::string, 3> captions_{"--", "--", "--"};
    std::array<std::int64_t, 3> bars_{};
    BenchmarkRun run_;
};
