/*
 * Turns short /proc and /sys texts into optional values. A missing file, blank text and a
 * malformed number all end as the same empty answer, so callers cannot tell them apart. The file
 * readers share one trimming step and keep no state between calls.
 */
#include "host/SysFiles.h"

#include <fstream>

#include "common/ParseNumber.h"

namespace {

std::optional<std::string> trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<std::string> readFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    return trimmed(line);
}

// Surrounding blanks are gone before the number is parsed.
std::optional<std::int64_t> readInteger(const std::filesystem::path& path) {
    const auto line = readFirstLine(path);
    return line ? parseNumber<std::int64_t>(*line) : std::nullopt;
}

// "0-3,8" splits into "0-3", giving 0, 1, 2, 3, and "8", where the missing dash makes last equal
// first. Order and duplicates stay as written, and one bad item discards the whole list.
std::optional<std::vector<int>> parseCpuList(std::string_view text) {
    const auto whole = trimmed(text);
    if (!whole) return std::nullopt;
    std::vector<int> cpus;
    std::string_view rest = *whole;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto dash = item.find('-');
        const auto first = parseNumber<int>(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : parseNumber<int>(item.substr(dash + 1));
        // A range spans at most 65536 CPUs, so a corrupt upper bound cannot fill memory.
        if (!first || !last || *last < *first || *last - *first > 65535) return std::nullopt;
        for (int cpu = *first; cpu <= *last; ++cpu) cpus.push_back(cpu);
    }
    return cpus;
}

std::optional<std::string> readKeyedValue(const std::filesystem::path& path, std::string_view key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The whole trimmed name must equal key, not merely begin with it. The first match
        // decides, even when its value is blank and the answer is therefore empty.
        if (trimmed(std::string_view(line).substr(0, colon)) == key)
            return trimmed(std::string_view(line).substr(colon + 1));
    }
    return std::nullopt;
}
