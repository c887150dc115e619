/*
 * Builds the JSON report in one pass over the runs, then adds the medians and the spread that
 * summarizeRuns works out. Scores are arrays of three, joined to their names by index through
 * kScoreKeys, and ordered_json keeps the keys in the order written here. The report must hold at
 * least one run, since back() is taken of its runs.
 */
#include "JsonReport.h"

#include <vector>

#include "Statistics.h"

namespace {

using json = nlohmann::ordered_json;

// The order must be that of the score arrays.
constexpr const char* kScoreKeys[] = {"integer", "double", "real48"};

template <typename Value>
json scoreObject(const std::array<Value, 3>& scores) {
    json object = json::object();
    for (std::size_t i = 0; i < 3; ++i) object[kScoreKeys[i]] = scores[i];
    return object;
}

// A median of an even count of scores may fall halfway between two; the others stay integers.
json number(double value) {
    // Scores 100 and 103 have the median 101.5, which stays a double; 100 and 102 give 101,
    // printed without a fraction.
    if (isWhole(value)) return static_cast<std::int64_t>(value);
    return value;
}

json optionalText(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

json optionalNumber(const std::optional<double>& value) {
    return value ? json(*value) : json(nullptr);
}

json logEntry(const std::optional<AppendStatus>& status) {
    // No status at all gives written false and two nulls; a failure gives false with its code and
    // message; a success gives true and two nulls.
    const bool written = status && status->written();
    return {{"written", written},
            {"code", status && !written ? json(status->code()) : json(nullptr)},
            {"error", status && !written ? json(status->message()) : json(nullptr)}};
}

}  // namespace

json jsonReport(const Report& report) {
    json runs = json::array();
    const RunResult* failedLog = nullptr;
    for (const RunResult& run : report.runs) {
        runs.push_back({{"k", run.k},
                        {"elapsed_seconds", static_cast<double>(run.seconds)},
                        {"scores", scoreObject(run.scores)},
                        {"log", logEntry(run.log)}});
        // Keeps the first failure; the pointer stays valid because report.runs does not change.
        if (failedLog == nullptr && run.log && !run.log->written()) failedLog = &run;
    }

    const RunsSummary spread = summarizeRuns(report);
    json medians = json::object();
    json summary = json::object();
    for (std::size_t i = 0; i < 3; ++i) {
        const ScoreSummary& s = spread.scores[i];
        medians[kScoreKeys[i]] = number(s.median);
        summary[kScoreKeys[i]] = {{"median", number(s.median)},
                                  {"minimum", s.minimum},
                                  {"maximum", s.maximum},
                                  {"coefficient_of_variation", optionalNumber(s.variation)}};
    }

    // Without a failure the last run's entry stands for the whole series.
    const json lastLog = logEntry(failedLog != nullptr ? failedLog->log : report.runs.back().log);
    const json log = {{"written", lastLog["written"]},
                      {"path", optionalText(report.logPath)},
                      {"code", lastLog["code"]},
                      {"error", lastLog["error"]}};

    return {
        {"version", QUORVEL_VERSION},
        {"cpu",
         {{"model", optionalText(report.cpu.model)},
          {"governor", optionalText(report.cpu.governor)}}},
        {"k", report.runs.back().k},
        {"elapsed_seconds", spread.medianSeconds},
        {"scores", medians},
        {"reference",
         {{"name", std::string(report.reference.name)},
          {"scores", scoreObject(report.reference.scores())}}},
        {"log", log},
        {"runs", runs},
        {"summary", summary},
    };
}
