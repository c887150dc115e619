/*
 * Reports how far a run has come on the stream out_, as a bar redrawn in place where bar_ is set
 * and as plain lines otherwise. show() starts a run at position 0, setPosition() moves the bar,
 * and hide() wipes it, so that other text can follow on a clean line.
 */
#include "Progress.h"

#include <iomanip>
#include <sstream>

#include "Captions.h"

namespace {

constexpr int kSteps = 3;
constexpr int kCellsPerStep = 10;
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

void Progress::show(std::uint8_t k) {
    shown_ = true;
    k_ = k;
    position_ = 0;
    if (bar_)
        draw();
    else
        out_ << "k = " << int{k} << ": прогон начат\n";
}

void Progress::setPosition(int position) {
    position_ = position;
    if (shown_ && bar_) draw();
}

void Progress::hide() {
    if (shown_ && bar_) out_ << kClearLine;
    shown_ = false;
}

void Progress::score(Caption caption, const std::string& text) {
    if (!bar_) out_ << "k = " << int{k_} << ": " << captionLabel(caption) << ' ' << text << '\n';
}

void Progress::rerun(std::uint8_t k) {
    out_ << "k = " << int{k} << ": повтор, прогон короче секунды\n";
}

void Progress::accepted(std::uint8_t k, long double seconds, unsigned number, unsigned count) {
    out_ << "k = " << int{k} << ": прогон ";
    if (count > 1) out_ << number << " из " << count << ' ';
    std::ostringstream time;  // leaves the stream's own number format alone
    time << std::fixed << std::setprecision(3) << static_cast<double>(seconds);
    out_ << "принят, " << time.str() << " с\n";
    out_.flush();
}

void Progress::draw() {
    // Position 2 fills 20 of the 30 cells. The position has to stay within 0 to kSteps, or a count
    // below zero turns into a huge size_t.
    const int filled = position_ * kCellsPerStep;
    out_ << kClearLine << "Пожалуйста подождите... k = " << int{k_} << " ["
         << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kSteps * kCellsPerStep - filled), '.') << "] "
         << position_ << '/' << kSteps;
    // No newline ends the bar, so it is flushed by hand to appear at once.
    out_.flush();
}
