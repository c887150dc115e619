/*
 * Takes one benchmark run through the window, engine and log it was given. Each kernel's result is
 * checked, scored and put in its caption, and the caption texts are later read back for both the
 * log and the bars. A run that was too short passes the job to a nested one through the window and
 * records nothing itself.
 */
#include "bench/BenchmarkRun.h"

#include <cstdlib>

#include "bench/KernelCheck.h"
#include "bench/Score.h"

namespace {

// A kernel that did not end on its bound has no score to show.
std::string scoreCaption(Kernel kernel, std::uint8_t k, const KernelResult& result) {
    checkCounter(kernel, k, result);
    return scoreText(score(-result.x, rtime_u(result.t1, result.t2)));
}

}  // namespace

void BenchmarkRun::setButtonsEnabled(bool enabled) {
    for (Button button : {Button::Start, Button::Exit, Button::AboutProgram, Button::AboutTest})
        window_.setButtonEnabled(button, enabled);
}

void BenchmarkRun::restoreIdle() {
    window_.hideProgress();
    window_.setProgress(0);
    setButtonsEnabled(true);
}

void BenchmarkRun::run(std::uint8_t& k) {
    measure(k, true);
}

void BenchmarkRun::runAt(std::uint8_t k) {
    // Here k is a local copy, so the caller's factor cannot change.
    measure(k, false);
}

void BenchmarkRun::measure(std::uint8_t& k, bool escalate) {
    for (Kernel kernel : kKernels) window_.setCaption(kernel, "--");
    setButtonsEnabled(false);

    KernelResult real48{};
    try {
        const TimeOfDay t0 = engine_.now();
        window_.showProgress();
        window_.processMessages();

        window_.setCaption(Kernel::Integer,
                           scoreCaption(Kernel::Integer, k, engine_.integerKernel(k)));
        window_.setProgress(1);
        window_.processMessages();

        window_.setCaption(Kernel::Double,
                           scoreCaption(Kernel::Double, k, engine_.doubleKernel(k)));
        window_.setProgress(2);
        window_.processMessages();

        // Kept whole because its end time also closes the run's total, which therefore includes
        // the window updates between kernels.
        real48 = engine_.real48Kernel(k);
        window_.setCaption(Kernel::Real48, scoreCaption(Kernel::Real48, k, real48));
        window_.setProgress(3);
        window_.hideProgress();

        setButtonsEnabled(true);
        window_.processMessages();
        window_.setProgress(0);

        const long double seconds = rtime_u(t0, real48.t2);
        // Testing k before multiplying keeps the product within a byte: 50 * 5 = 250 fits, while
        // 250 * 5 = 1250 would wrap to 226.
        if (escalate && seconds < 1.0L && k < kMaxWorkload) {
            k = static_cast<std::uint8_t>(k * 5);
            window_.restartAsClick();
            // The nested run has already handled its own result, so going on would log and chart a
            // second time.
            return;
        }
        acceptedSeconds_ = seconds;
    } catch (...) {
        // A floating error or a kernel that miscounted ends the command; the window must not
        // stay locked behind it.
        restoreIdle();
        throw;
    }

    log_.append(window_.caption(Kernel::Integer), window_.caption(Kernel::Double),
                window_.caption(Kernel::Real48));

    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        // The bar follows the displayed text, not the score behind it: a parsed 812.9 gives a
        // length of 812.
        const long double value = std::strtold(window_.caption(kKernels[i]).c_str(), nullptr);
        window_.setBarLength(kKernels[i], static_cast<std::int64_t>(value));  // toward zero
    }
}
