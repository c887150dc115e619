#include "cli/run/TerminalWindow.h"

#include "cli/terminal/StopSignals.h"

void TerminalWindow::setCaption(Caption caption, const std::string& text) {
    captions_[static_cast<std::size_t>(caption)] = text;
    if (text != "--") progress_.score(caption, text);
}

std::string TerminalWindow::caption(Caption caption) const {
    return captions_[static_cast<std::size_t>(caption)];
}

void TerminalWindow::setBarLength(Series series, std::int64_t length) {
    bars_[static_cast<std::size_t>(series)] = length;
}

void TerminalWindow::restartAsClick() {
    progress_.rerun(k_);
    start();
}

void TerminalWindow::processMessages() {
    progress_.flush();
    stopIfAsked();
}
