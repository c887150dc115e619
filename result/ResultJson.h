#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result/Result.h"

// The JSON form of a result, as `quorvel-cli --json` prints it (docs/result.schema.json):
//   "schema_version", "tool" (name and version), "timestamp", "host";
//   "version", "valid", "cpu", "conditions", "warnings";
//   "k" (the last run's), "elapsed_seconds" and "scores" (the runs' medians; a median of an
//   even count may be halfway between two scores);
//   "reference", "log" (whether every record was written, and the first failure's reason),
//   "runs" (each run, with its own conditions and warnings), "summary" (the spread of each
//   score). A value that is unknown is null.
nlohmann::ordered_json toJson(const Result& result);

// Why a text or a file is not a result; what() is one Russian line naming the fault, without
// the file's name.
class ResultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest result file read. A result of 100,000 runs, each with every condition known, is
// 170 MiB of JSON as the console writes it (indented), so this leaves room for fields to come.
inline constexpr std::uint64_t kResultFileLimit = std::uint64_t{512} << 20;

// Reads back what toJson wrote, and results of older versions of the program: the runs and the
// reference are required, everything else may be missing; unknown fields are ignored. A value
// is taken only where this program could have written it: whole numbers within their type,
// scores not negative (but at the largest k, where a kernel read across midnight scores below
// zero and its run may last -1 s), times finite and under a day, k one of the workload factors; a
// schema_version newer than kResultSchemaVersion is refused, since its fields may mean
// something else. Throws ResultError for anything that is not a result, whatever the text
// holds (a number beyond a double, a nesting or a string too large for memory).
Result readResult(std::string_view text);

// The same of a file from outside: only a regular file of at most kResultFileLimit bytes is
// read (common/FileRead.h readRegularFile). Throws ResultError; what() is the reason without the
// file's name, for fileLine.
Result readResultFile(const std::filesystem::path& path);

// readResultFile, refusing a result marked not valid ("valid": false), whose scores count work
// that a kernel did not do: what compare and --chart read.
Result readValidResultFile(const std::filesystem::path& path);
