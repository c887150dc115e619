#include "host/SchedulerStats.h"

#include <fstream>
#include <sstream>
#include <string>

#include "common/ParseNumber.h"

std::optional<std::int64_t> readRunDelayNs(const std::filesystem::path& root) {
    std::ifstream in(root / "proc/thread-self/schedstat");
    std::string running, waiting;
    if (!(in >> running >> waiting)) return std::nullopt;
    return parseNumber<std::int64_t>(waiting);
}

std::map<int, std::int64_t> readStealTicks(const std::filesystem::path& root) {
    std::map<int, std::int64_t> steal;
    std::ifstream in(root / "proc/stat");
    // The CPU lines come first; the interrupt counts after them can be long, and are not read.
    for (std::string line; std::getline(in, line) && line.starts_with("cpu");) {
        std::istringstream fields(line);
        std::string label;
        fields >> label;
        const auto cpu = parseNumber<int>(label.substr(3));  // none for the total "cpu"
        if (!cpu) continue;
        std::string value;
        int read = 0;
        while (read < 8 && fields >> value) ++read;
        if (read < 8) continue;
        if (const auto ticks = parseNumber<std::int64_t>(value); ticks && *ticks >= 0)
            steal[*cpu] = *ticks;
    }
    return steal;
}
