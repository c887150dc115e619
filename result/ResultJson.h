#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result/Result.h"

// The JSON form of a result, as `quorvel-cli --json` prints it: the fields that
// docs/result.schema.json describes, in the order of the one table in ResultJson.cpp that
// declares each of them. A value that is unknown is null.
nlohmann::ordered_json toJson(const Result& result);

// What the JSON of a result holds, as the one table of its fields that toJson and readResult
// are made from declares it: what a test holds docs/result.schema.json to.
enum class JsonType { boolean, integer, number, string, object, array };
struct JsonShapeField;
struct JsonShape {
    JsonType type;
    bool nullable = false;               // written as null where the value is unknown
    std::vector<JsonShapeField> fields;  // of an object
    std::vector<JsonShape> items;        // of an array: its items' one shape
};
struct JsonShapeField {
    std::string key;
    JsonShape shape;
    bool always = true;  // in every object of its kind; otherwise only where it applies
};
JsonShape resultJsonShape();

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
// read (common/FileRead.h readWholeRegularFile). Throws ResultError; what() is the reason without
// the file's name, for fileLine.
Result readResultFile(const std::filesystem::path& path);

// readResultFile, refusing a result marked not valid ("valid": false), whose scores count work
// that a kernel did not do: what compare and --chart read.
Result readValidResultFile(const std::filesystem::path& path);
