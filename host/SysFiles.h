#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small readers for the one-line files of /proc and /sys. A file that is missing, unreadable or
// empty is an empty answer: Linux leaves out what a machine or a driver does not report.

// The first line, without surrounding blanks; empty when there is none or it is blank.
std::optional<std::string> readFirstLine(const std::filesystem::path& path);

// The first line as a whole number, optionally followed by blanks.
std::optional<std::int64_t> readInteger(const std::filesystem::path& path);

// A CPU list as /sys writes it ("0-3,8,10-11"); empty for a malformed one.
std::optional<std::vector<int>> parseCpuList(std::string_view text);

// The text after "key:" on the first line that starts with key, without blanks; for the
// "name : value" files (/proc/cpuinfo, /proc/PID/sched).
std::optional<std::string> readKeyedValue(const std::filesystem::path& path, std::string_view key);
