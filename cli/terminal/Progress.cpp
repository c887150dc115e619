/*
 * Shows a run's progress either as one bar line redrawn in place or as plain lines. show() sets
 * the k that later bars and score lines name and opens the span in which setPosition() redraws;
 * hide() ends it and clears the line, leaving the cursor at its start for the next message.
 */
#include "cli/terminal/Progress.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "bench/Kernel.h"
#include "common/TextColumns.h"

namespace {

constexpr int kSteps = 3;
constexpr int kCellsPerStep = 10;
constexpr const char* kClearLine = "\r\033[K";
// With at least one cell per step, every step changes the bar.
constexpr std::size_t kMinimumCells = kSteps;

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
    // Kept even while hidden, but show() starts again from 0.
    position_ = position;
    if (shown_ && bar_) draw();
}

void Progress::hide() {
    if (shown_ && bar_) out_ << kClearLine;
    shown_ = false;
}

void Progress::score(Kernel kernel, const std::string& text) {
    if (!bar_) out_ << "k = " << int{k_} << ": " << captionLabel(kernel) << ' ' << text << '\n';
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
    // The last column is left free: a terminal that wraps at it would leave the line behind.
    const std::size_t columns = columns_();
    const std::size_t room = columns > 1 ? columns - 1 : 0;
    const std::string counter = "] " + std::to_string(position_) + '/' + std::to_string(kSteps);
    const std::string workload = "k = " + std::to_string(int{k_}) + " [";
    std::string line;
    // Tries the long wording first, then the short one. For k = 2 at 1/3, the long form needs 36
    // fixed columns: 80 columns give 30 cells with 10 filled, and 40 columns leave just 3 cells.
    // At 39 the short form takes over with 12 fixed columns and 26 cells, 8 filled. Below 16 only
    // "1/3" is left.
    for (const std::string& prefix : {"Пожалуйста подождите... " + workload, workload}) {
        // Counted in characters, since a Cyrillic letter takes two bytes in UTF-8.
        const std::size_t fixed = characters(prefix) + counter.size();
        if (fixed + kMinimumCells > room) continue;
        const std::size_t cells =
            std::min<std::size_t>(room - fixed, std::size_t{kSteps} * kCellsPerStep);
        // Multiplied before dividing, so that the last step fills the bar whatever its length.
        const std::size_t filled = cells * static_cast<std::size_t>(position_) / kSteps;
        line = prefix + std::string(filled, '#') + std::string(cells - filled, '.') + counter;
        break;
    }
    if (line.empty())  // only digits and '/'
        line = (std::to_string(position_) + '/' + std::to_string(kSteps)).substr(0, room);
    out_ << kClearLine << line;
    out_.flush();
}
