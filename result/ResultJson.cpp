#include "result/ResultJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "bench/BenchmarkRun.h"
#include "common/FileRead.h"

namespace {

using json = nlohmann::ordered_json;

// --- Writing ---

template <typename Value>
json optional(const std::optional<Value>& value) {
    return value ? json(*value) : json(nullptr);
}

// A median of an even count of scores may fall halfway between two; the others stay integers.
json number(double value) {
    if (isWhole(value)) return static_cast<std::int64_t>(value);
    return value;
}

json interval(const std::optional<std::pair<std::int64_t, std::int64_t>>& bounds) {
    if (!bounds) return nullptr;
    return json::array({bounds->first, bounds->second});
}

json scoreObject(const Scores& scores) {
    json object = json::object();
    for (std::size_t i = 0; i < scores.size(); ++i) object[kKernelNames[i].key] = scores[i];
    return object;
}

json logEntry(const std::optional<LogOutcome>& log) {
    const bool written = log && log->written;
    return {{"written", written},
            {"code", log && !written ? optional(log->code) : nullptr},
            {"error", log && !written ? optional(log->error) : nullptr}};
}

// Both probes or neither: a ratio is only read where the machine has the probe at all.
json contentionObject(const KernelConditions& c) {
    if (!c.contentionBefore && !c.contentionAfter) return nullptr;
    return {{"before", optional(c.contentionBefore)}, {"after", optional(c.contentionAfter)}};
}

json kernelConditions(const KernelConditions& c) {
    return {{"cpu_start", optional(c.cpuStart)},
            {"cpu_end", optional(c.cpuEnd)},
            {"migrations", optional(c.migrations)},
            {"throttle_core", optional(c.throttleCore)},
            {"throttle_package", optional(c.throttlePackage)},
            {"mhz", optional(c.mhz)},
            {"scaling_mhz_start", optional(c.scalingMhzStart)},
            {"scaling_mhz_end", optional(c.scalingMhzEnd)},
            {"wall_ms", optional(c.wallMs)},
            {"cpu_time_share", optional(c.cpuTimeShare)},
            {"run_delay_ms", optional(c.runDelayMs)},
            {"involuntary_switches", optional(c.involuntarySwitches)},
            {"steal_ms", optional(c.stealMs)},
            {"contention", contentionObject(c)}};
}

json conditionsObject(const std::optional<Conditions>& conditions) {
    if (!conditions) return nullptr;
    const Conditions& c = *conditions;
    json kernels = json::object();
    for (std::size_t i = 0; i < c.kernels.size(); ++i)
        kernels[kKernelNames[i].key] = kernelConditions(c.kernels[i]);
    return {{"virtualization", optional(c.virtualization)},
            {"clocksource", optional(c.clocksource)},
            {"boost", optional(c.boost)},
            {"load_average", optional(c.loadAverage)},
            {"runnable_others", optional(c.runnableOthers)},
            {"power", optional(c.power)},
            {"scheduling",
             {{"policy", optional(c.scheduling.policy)}, {"nice", optional(c.scheduling.nice)}}},
            {"kernels", kernels}};
}

template <typename Values>
json partialObject(const Values& values) {
    json object = json::object();
    for (std::size_t i = 0; i < values.size(); ++i)
        object[kKernelNames[i].key] = optional(values[i]);
    return object;
}

json perCpuArray(const std::vector<CpuRun>& runs) {
    json array = json::array();
    for (const CpuRun& run : runs) {
        json shares = json::object();
        for (std::size_t i = 0; i < run.shareOfBest.size(); ++i)
            shares[kKernelNames[i].key] = run.shareOfBest[i];
        array.push_back({{"cpu", run.cpu},
                         {"scores", scoreObject(run.scores)},
                         {"share_of_best", shares},
                         {"cpu_time_share", optional(run.cpuTimeShare)}});
    }
    return array;
}

json threadsObject(const ThreadsRun& run) {
    json perThread = json::array();
    for (const ThreadScores& thread : run.perThread)
        perThread.push_back({{"cpu", thread.cpu},
                             {"scores", partialObject(thread.scores)},
                             {"cpu_time_share", optional(thread.cpuTimeShare)}});
    return {{"count", run.count},
            {"k", run.k},
            {"per_thread", perThread},
            {"sum", partialObject(run.sum)},
            {"single", scoreObject(run.single)},
            {"efficiency", partialObject(run.efficiency)},
            {"interrupted", run.interrupted}};
}

json miscountObject(const Miscount& m) {
    return {{"kernel", m.kernel},
            {"k", m.k},
            {"expected", number(m.expected)},
            {"counted", number(m.counted)}};
}

// --- Reading ---

// Read into std::map's objects, whose nodes stay where they are: an ordered object is a vector
// that copies every value, recursively, each time it grows, which a deep enough value
// followed by one more key turns into a stack overflow.
using ReadJson = nlohmann::json;

// Deeper than any result (a kernel's condition is at 6), far below where the parser's
// recursion and the memory of a document hurt.
constexpr int kDeepestNesting = 64;

// Whether arrays and objects nest deeper than limit, brackets inside strings left out. A
// closing bracket before its opening one is the parser's error at that byte, before anything
// deeper is built, so counting the text gives the depth of all that the parser would take. A
// scan, since the parser's callback that could count instead makes parsing four times slower.
bool nestsDeeper(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A value inside the document and where it is, so that an error can name the field.
struct Field {
    const ReadJson& value;
    std::string path;

    bool has(const char* key) const {
        return value.is_object() && value.contains(key) && !value.at(key).is_null();
    }
    Field operator[](const char* key) const {
        if (!value.is_object() || !value.contains(key))
            throw ResultError("не результат: нет поля «" + child(key) + "»");
        return {value.at(key), child(key)};
    }
    Field operator[](std::size_t index) const {
        return {value.at(index), path + "[" + std::to_string(index) + "]"};
    }
    [[noreturn]] void wrong(const char* expected) const {
        throw ResultError("не результат: поле «" + path + "» должно быть " + expected);
    }
    std::string child(const char* key) const { return path.empty() ? key : path + "." + key; }
};

std::string asText(const Field& f) {
    if (!f.value.is_string()) f.wrong("строкой");
    return f.value.get<std::string>();
}

double asReal(const Field& f) {
    if (!f.value.is_number()) f.wrong("числом");
    const double value = f.value.get<double>();
    if (!std::isfinite(value)) f.wrong("конечным числом");
    return value;
}

double asRealIn(const Field& f, double lowest, double below, const char* expected) {
    const double value = asReal(f);
    if (!(value >= lowest && value < below)) f.wrong(expected);
    return value;
}

// A whole number within [lowest, highest] of its type, named in the error.
template <typename Whole>
Whole asWhole(const Field& f, Whole lowest, Whole highest) {
    if (!f.value.is_number_integer()) f.wrong("целым числом");
    const auto outside = [&] {
        f.wrong(("целым числом от " + std::to_string(lowest) + " до " + std::to_string(highest))
                    .c_str());
    };
    // The parser keeps a number above the int64 range unsigned; reading it signed would wrap
    // 2^64 - 1 to -1.
    if (f.value.is_number_unsigned()) {
        if (f.value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest)) outside();
        return static_cast<Whole>(f.value.get<std::uint64_t>());
    }
    const std::int64_t value = f.value.get<std::int64_t>();
    if (value < static_cast<std::int64_t>(lowest) || value > static_cast<std::int64_t>(highest))
        outside();
    return static_cast<Whole>(value);
}

std::int64_t asInteger(const Field& f) {
    return asWhole(f, std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max());
}

int asInt(const Field& f) {
    return asWhole(f, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// A score of this program is never negative: every kernel's time, rtime_u, carries a run
// across midnight into the next day instead of reading -1, and the count is positive.
std::int64_t asScore(const Field& f) {
    return asWhole(f, std::int64_t{0}, std::numeric_limits<std::int64_t>::max());
}

// A program that takes a kernel across midnight as -1 seconds, as the benchmark was first
// described, scores that kernel negative and still accepts its run at the largest workload
// factor, where nothing is repeated: such a run's scores may be negative, and its time -1.
std::int64_t asScoreAtLargestWorkload(const Field& f) {
    return asWhole(f, -std::numeric_limits<std::int64_t>::max(),
                   std::numeric_limits<std::int64_t>::max());
}

// rtime_u's range: a time of day's difference, from 0 to just under a day.
double asSeconds(const Field& f) {
    return asRealIn(f, 0, 86400, "числом секунд от 0 до 86400");
}

// The workload factors a run is accepted at (BenchmarkRun).
int asWorkload(const Field& f) {
    const int k = asInt(f);
    if (k != 2 && k != 10 && k != 50 && k != BenchmarkRun::kMaxWorkload)
        f.wrong("одним из 2, 10, 50, 250");
    return k;
}

bool asBool(const Field& f) {
    if (!f.value.is_boolean()) f.wrong("true или false");
    return f.value.get<bool>();
}

// A field that may be missing or null.
template <typename Read>
auto maybe(const Field& parent, const char* key, Read read)
    -> std::optional<decltype(read(parent[key]))> {
    if (!parent.has(key)) return std::nullopt;
    return read(parent[key]);
}

Field object(const Field& f) {
    if (!f.value.is_object()) f.wrong("объектом");
    return f;
}

Scores readScores(const Field& f, std::int64_t (*read)(const Field&) = asScore) {
    object(f);
    Scores scores{};
    for (std::size_t i = 0; i < scores.size(); ++i) scores[i] = read(f[kKernelNames[i].key]);
    return scores;
}

std::vector<std::string> readWarnings(const Field& parent) {
    std::vector<std::string> warnings;
    if (!parent.has("warnings")) return warnings;
    const Field list = parent["warnings"];
    if (!list.value.is_array()) list.wrong("массивом");
    for (std::size_t i = 0; i < list.value.size(); ++i) warnings.push_back(asText(list[i]));
    return warnings;
}

KernelConditions readKernelConditions(const Field& f) {
    object(f);
    KernelConditions c;
    c.cpuStart = maybe(f, "cpu_start", asInt);
    c.cpuEnd = maybe(f, "cpu_end", asInt);
    c.migrations = maybe(f, "migrations", asInteger);
    c.throttleCore = maybe(f, "throttle_core", asInteger);
    c.throttlePackage = maybe(f, "throttle_package", asInteger);
    c.mhz = maybe(f, "mhz", asReal);
    c.scalingMhzStart = maybe(f, "scaling_mhz_start", asReal);
    c.scalingMhzEnd = maybe(f, "scaling_mhz_end", asReal);
    // Results written before the kernels' CPU time and the core's probe lack what follows.
    c.wallMs = maybe(f, "wall_ms", asReal);
    c.cpuTimeShare = maybe(f, "cpu_time_share", asReal);
    c.runDelayMs = maybe(f, "run_delay_ms", asReal);
    c.involuntarySwitches = maybe(f, "involuntary_switches", asInteger);
    c.stealMs = maybe(f, "steal_ms", asReal);
    if (f.has("contention")) {
        const Field contention = object(f["contention"]);
        c.contentionBefore = maybe(contention, "before", asReal);
        c.contentionAfter = maybe(contention, "after", asReal);
    }
    return c;
}

Conditions readConditions(const Field& f) {
    object(f);
    Conditions c;
    c.virtualization = maybe(f, "virtualization", asText);
    c.clocksource = maybe(f, "clocksource", asText);
    c.boost = maybe(f, "boost", asBool);
    c.loadAverage = maybe(f, "load_average", asReal);
    c.runnableOthers = maybe(f, "runnable_others", asInt);
    c.power = maybe(f, "power", asText);
    if (f.has("scheduling")) {
        const Field s = object(f["scheduling"]);
        c.scheduling = {maybe(s, "policy", asText), maybe(s, "nice", asInt)};
    }
    if (f.has("kernels")) {
        const Field kernels = object(f["kernels"]);
        for (std::size_t i = 0; i < c.kernels.size(); ++i)
            if (kernels.has(kKernelNames[i].key))
                c.kernels[i] = readKernelConditions(kernels[kKernelNames[i].key]);
    }
    return c;
}

std::optional<LogOutcome> readLog(const Field& run) {
    if (!run.has("log")) return std::nullopt;
    const Field log = object(run["log"]);
    LogOutcome outcome{asBool(log["written"]), maybe(log, "code", asText),
                       maybe(log, "error", asText)};
    // Written as {"written": false, "code": null, "error": null}: nothing was to be logged.
    if (!outcome.written && !outcome.code && !outcome.error) return std::nullopt;
    return outcome;
}

SingleRun readRun(const Field& f) {
    object(f);
    SingleRun run;
    run.k = asWorkload(f["k"]);
    const bool largest = run.k == BenchmarkRun::kMaxWorkload;
    const Field elapsed = f["elapsed_seconds"];
    run.elapsedSeconds =
        largest && elapsed.value.is_number() && elapsed.value == -1 ? -1 : asSeconds(elapsed);
    run.scores = readScores(f["scores"], largest ? asScoreAtLargestWorkload : asScore);
    run.log = readLog(f);
    if (f.has("conditions")) run.conditions = readConditions(f["conditions"]);
    run.warnings = readWarnings(f);
    return run;
}

// An object with a value or null for each kernel, as read reads it.
template <typename Read>
auto readPerKernel(const Field& f, Read read) {
    object(f);
    std::array<decltype(maybe(f, "", read)), 3> values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = maybe(f, kKernelNames[i].key, read);
    return values;
}

PartialScores readPartialScores(const Field& f) {
    return readPerKernel(f, asScore);
}

Ratios readRatios(const Field& f) {
    return readPerKernel(f, asReal);
}

std::vector<CpuRun> readPerCpu(const Field& f) {
    if (!f.value.is_array()) f.wrong("массивом");
    std::vector<CpuRun> runs;
    for (std::size_t i = 0; i < f.value.size(); ++i) {
        const Field entry = object(f[i]);
        CpuRun run{asInt(entry["cpu"]),
                   readScores(entry["scores"]),
                   {},
                   maybe(entry, "cpu_time_share", asReal)};
        const Ratios shares = readRatios(entry["share_of_best"]);
        for (std::size_t k = 0; k < shares.size(); ++k) run.shareOfBest[k] = shares[k].value_or(0);
        runs.push_back(run);
    }
    return runs;
}

ThreadsRun readThreads(const Field& f) {
    object(f);
    ThreadsRun run;
    run.count = asInt(f["count"]);
    run.k = asWorkload(f["k"]);
    const Field perThread = f["per_thread"];
    if (!perThread.value.is_array()) perThread.wrong("массивом");
    for (std::size_t i = 0; i < perThread.value.size(); ++i) {
        const Field entry = object(perThread[i]);
        run.perThread.push_back({asInt(entry["cpu"]), readPartialScores(entry["scores"]),
                                 maybe(entry, "cpu_time_share", asReal)});
    }
    run.sum = readPartialScores(f["sum"]);
    run.single = readScores(f["single"]);
    run.efficiency = readRatios(f["efficiency"]);
    run.interrupted = maybe(f, "interrupted", asBool).value_or(false);
    return run;
}

Miscount readMiscount(const Field& f) {
    object(f);
    return {asText(f["kernel"]), asWorkload(f["k"]), asReal(f["expected"]), asReal(f["counted"])};
}

Result readDocument(const Field& root) {
    if (!root.value.is_object()) throw ResultError("не результат: документ не объект JSON");
    // A newer form may mean something else by the same fields: refused rather than misread.
    if (root.has("schema_version")) {
        const int schema = asWhole(root["schema_version"], 1, std::numeric_limits<int>::max());
        if (schema > kResultSchemaVersion)
            throw ResultError("схема результата версии " + std::to_string(schema) +
                              " новее, чем знает эта программа (" +
                              std::to_string(kResultSchemaVersion) + ")");
    }
    Result result;
    result.version = asText(root["version"]);
    result.valid = maybe(root, "valid", asBool).value_or(true);
    if (root.has("cpu")) {
        const Field cpu = object(root["cpu"]);
        result.cpu = {maybe(cpu, "model", asText), maybe(cpu, "governor", asText),
                      maybe(cpu, "logical", asInt), maybe(cpu, "smt", asBool)};
    }
    if (root.has("conditions")) result.conditions = readConditions(root["conditions"]);
    result.warnings = readWarnings(root);
    const Field reference = object(root["reference"]);
    result.reference = {asText(reference["name"]), readScores(reference["scores"])};
    if (root.has("log")) result.logPath = maybe(object(root["log"]), "path", asText);
    const Field runs = root["runs"];
    if (!runs.value.is_array() || runs.value.empty()) runs.wrong("непустым массивом");
    for (std::size_t i = 0; i < runs.value.size(); ++i) result.runs.push_back(readRun(runs[i]));
    if (root.has("host")) {
        const Field host = object(root["host"]);
        result.host = Host{maybe(host, "hostname", asText), maybe(host, "id", asText),
                           maybe(host, "kernel", asText), maybe(host, "os", asText)};
    }
    result.timestamp = maybe(root, "timestamp", asText);
    if (root.has("miscount")) result.miscount = readMiscount(root["miscount"]);
    if (root.has("per_cpu")) result.perCpu = readPerCpu(root["per_cpu"]);
    if (root.has("threads")) result.threads = readThreads(root["threads"]);
    return result;
}

}  // namespace

json toJson(const Result& result) {
    json runs = json::array();
    const SingleRun* failedLog = nullptr;
    for (const SingleRun& run : result.runs) {
        json entry = {{"k", run.k},
                      {"elapsed_seconds", run.elapsedSeconds},
                      {"scores", scoreObject(run.scores)},
                      {"log", logEntry(run.log)}};
        if (run.conditions) {
            entry["conditions"] = conditionsObject(run.conditions);
            entry["warnings"] = run.warnings;
        }
        runs.push_back(entry);
        if (failedLog == nullptr && run.log && !run.log->written) failedLog = &run;
    }

    // Only a result that is not valid may have no run: its kernel miscounted in the first.
    json medians = nullptr;
    json summary = nullptr;
    json medianSeconds = nullptr;
    if (!result.runs.empty()) {
        const RunsSummary spread = summarizeRuns(result);
        medians = json::object();
        summary = json::object();
        medianSeconds = spread.medianSeconds;
        for (std::size_t i = 0; i < spread.scores.size(); ++i) {
            const ScoreSummary& s = spread.scores[i];
            medians[kKernelNames[i].key] = number(s.median);
            summary[kKernelNames[i].key] = {{"median", number(s.median)},
                                            {"minimum", s.minimum},
                                            {"maximum", s.maximum},
                                            {"coefficient_of_variation", optional(s.variation)},
                                            {"confidence_interval_95", interval(s.confidence95)}};
        }
    }

    const json lastLog = logEntry(failedLog != nullptr  ? failedLog->log
                                  : result.runs.empty() ? std::nullopt
                                                        : result.runs.back().log);
    const json log = {{"written", lastLog["written"]},
                      {"path", optional(result.logPath)},
                      {"code", lastLog["code"]},
                      {"error", lastLog["error"]}};

    json host = nullptr;
    if (result.host)
        host = {{"hostname", optional(result.host->hostname)},
                {"id", optional(result.host->id)},
                {"kernel", optional(result.host->kernel)},
                {"os", optional(result.host->os)}};

    json document = {
        {"schema_version", kResultSchemaVersion},
        {"tool", {{"name", "quorvel-cli"}, {"version", result.version}}},
        {"timestamp", optional(result.timestamp)},
        {"host", host},
        {"version", result.version},
        {"valid", result.valid},
        {"cpu",
         {{"model", optional(result.cpu.model)},
          {"governor", optional(result.cpu.governor)},
          {"logical", optional(result.cpu.logical)},
          {"smt", optional(result.cpu.smt)}}},
        {"conditions", conditionsObject(result.conditions)},
        {"warnings", result.warnings},
        {"k", result.runs.empty() ? json(nullptr) : json(result.runs.back().k)},
        {"elapsed_seconds", medianSeconds},
        {"scores", medians},
        {"reference",
         {{"name", result.reference.name}, {"scores", scoreObject(result.reference.scores)}}},
        {"log", log},
        {"runs", runs},
        {"summary", summary},
    };
    if (result.miscount) document["miscount"] = miscountObject(*result.miscount);
    if (result.perCpu) document["per_cpu"] = perCpuArray(*result.perCpu);
    if (result.threads) document["threads"] = threadsObject(*result.threads);
    return document;
}

Result readResult(std::string_view text) {
    // Whatever the text holds ends as a ResultError: a number beyond a double, a nesting or a
    // string that memory cannot hold.
    try {
        if (nestsDeeper(text, kDeepestNesting))
            throw ResultError("не результат: вложенность глубже " +
                              std::to_string(kDeepestNesting));
        const ReadJson document = ReadJson::parse(text);
        return readDocument({document, ""});
    } catch (const json::parse_error& error) {
        throw ResultError("не JSON: ошибка разбора в байте " + std::to_string(error.byte));
    } catch (const json::out_of_range&) {
        // The parser's one: a number beyond the range of a double, such as 1e400.
        throw ResultError("не результат: число за пределами чисел с плавающей точкой");
    } catch (const json::exception&) {
        throw ResultError("не результат: значение не того типа");
    } catch (const std::bad_alloc&) {
        throw ResultError("не хватило памяти, чтобы прочитать результат");
    } catch (const std::length_error&) {
        throw ResultError("не хватило памяти, чтобы прочитать результат");
    }
}

Result readResultFile(const std::filesystem::path& path) {
    std::string contents;
    std::string failure;
    try {
        failure = readRegularFile(path.string(), kResultFileLimit, contents);
    } catch (const std::bad_alloc&) {
        failure = "не хватило памяти, чтобы прочитать результат";
    }
    if (!failure.empty()) throw ResultError(failure);
    return readResult(contents);
}

Result readValidResultFile(const std::filesystem::path& path) {
    Result result = readResultFile(path);
    if (!result.valid)
        throw ResultError("результат недействителен (valid: false), его оценки не в счёт");
    return result;
}
