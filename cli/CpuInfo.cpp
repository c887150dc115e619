/*
 * Reads the processor's model and frequency governor as trimmed text from the two given files.
 * Opening is not tested separately: getline fails on a file that did not open, and the field stays
 * empty.
 */
#include "CpuInfo.h"

#include <fstream>
#include <string_view>

namespace {

// Text of only spaces and tabs gives nullopt, not an empty string.
std::optional<std::string> nonEmpty(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The first processor's "model name : ..." line.
std::optional<std::string> readModel(const std::filesystem::path& cpuinfo) {
    std::ifstream in(cpuinfo);
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The key is trimmed because the file pads it with a tab before the colon.
        if (nonEmpty(std::string_view(line).substr(0, colon)) == "model name")
            return nonEmpty(std::string_view(line).substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<std::string> readFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    return nonEmpty(line);
}

}  // namespace

CpuInfo readCpuInfo(const std::filesystem::path& cpuinfo, const std::filesystem::path& governor) {
    return {readModel(cpuinfo), readFirstLine(governor)};
}
