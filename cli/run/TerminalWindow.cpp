/*
 * Stores captions and bar lengths by kernel index and passes the run's events on to the progress
 * output.
 */
#include "cli/run/TerminalWindow.h"

#include "cli/terminal/StopSignals.h"

void TerminalWindow::setCaption(Kernel kernel, const std::string& text) {
    captions_[kernelIndex(kernel)] = text;
    // "--" is the initial caption, no score to report.
    if (text != "--") progress_.score(kernel, text);
}

std::string TerminalWindow::caption(Kernel kernel) const {
    return captions_[kernelIndex(kernel)];
}

void TerminalWindow::setBarLength(Kernel kernel, std::int64_t length) {
    bars_[kernelIndex(kernel)] = length;
}

void TerminalWindow::restartAsClick() {
    progress_.rerun(k_);
    start();
}

void TerminalWindow::processMessages() {
    // Flushed first, because stopIfAsked() may throw.
    progress_.flush();
    stopIfAsked();
}
