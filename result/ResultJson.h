#pragma once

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

// Why a text or a file is not a result; what() is one Russian line naming the fault.
class ResultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads back what toJson wrote, and results of older or newer versions of the program: the
// runs and the reference are required, everything else may be missing; unknown fields are
// ignored. Throws ResultError for anything that is not a result.
Result readResult(std::string_view text);
Result readResultFile(const std::filesystem::path& path);
