#include "result/ResultJson.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/BenchmarkRun.h"
#include "common/FileRead.h"
#include "result/Warnings.h"

namespace {

using json = nlohmann::ordered_json;

// --- Reading values ---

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

Field object(const Field& f) {
    if (!f.value.is_object()) f.wrong("объектом");
    return f;
}

// --- The table of fields ---

// Every field of a result is declared once, in the tables below, with what it holds and how it
// is written and read; toJson, readResult and the shape that the schema's test checks are all
// made from them, so that none of them can gain a field that the others lack.

// Whether the reader requires a field, takes it where it is present and not null (leaving the
// value as it was without it), or passes over what the writer derives from other fields.
enum class Read { required, optional, never };

JsonShape shapeOf(JsonType type) {
    return {type, false, {}, {}};
}

// How one kind of value is written and read.
template <typename Value>
struct Codec {
    JsonShape shape;
    std::function<json(const Value&)> write;
    std::function<Value(const Field&)> read;  // empty where nothing reads the value back
};

// One field of an object, with its owner's value.
template <typename Owner>
struct Member {
    const char* key;
    JsonShape shape;
    std::function<json(const Owner&)> write;
    Read presence = Read::optional;
    std::function<void(const Field&, Owner&)> read = {};
    std::function<bool(const Owner&)> writtenIf = {};  // empty: in every object
    // Fields that came later were read after all the others, in the order they came, and still
    // are: a document with several faults is refused for the same one as before.
    int pass = 0;

    Member later(int readPass) const {
        Member member = *this;
        member.pass = readPass;
        return member;
    }
    Member onlyIf(std::function<bool(const Owner&)> written) const {
        Member member = *this;
        member.writtenIf = std::move(written);
        return member;
    }
    // Where the reading of a value depends on the fields read before it.
    Member readWith(std::function<void(const Field&, Owner&)> reader) const {
        Member member = *this;
        member.read = std::move(reader);
        return member;
    }
};

template <typename Owner>
struct Table {
    std::vector<Member<Owner>> members;

    json write(const Owner& owner) const {
        json object = json::object();
        for (const Member<Owner>& m : members)
            if (!m.writtenIf || m.writtenIf(owner)) object[m.key] = m.write(owner);
        return object;
    }

    void read(const Field& f, Owner& owner) const {
        object(f);
        int lastPass = 0;
        for (const Member<Owner>& m : members) lastPass = std::max(lastPass, m.pass);
        for (int pass = 0; pass <= lastPass; ++pass)
            for (const Member<Owner>& m : members) {
                if (m.pass != pass || m.presence == Read::never) continue;
                if (m.presence == Read::required || f.has(m.key)) m.read(f[m.key], owner);
            }
    }

    JsonShape shape() const {
        JsonShape shape = shapeOf(JsonType::object);
        for (const Member<Owner>& m : members)
            shape.fields.push_back({m.key, m.shape, !m.writtenIf});
        return shape;
    }
};

template <typename Owner, typename Value>
Member<Owner> field(const char* key, Value Owner::*member, const Codec<Value>& codec,
                    Read presence = Read::optional) {
    return {key, codec.shape,
            [member, write = codec.write](const Owner& owner) { return write(owner.*member); },
            presence,
            [member, read = codec.read](const Field& f, Owner& owner) { owner.*member = read(f); }};
}

// An optional value written only where it is set, never as null.
template <typename Owner, typename Value>
Member<Owner> whenSet(const char* key, std::optional<Value> Owner::*member,
                      const Codec<Value>& codec) {
    return Member<Owner>{
        key, codec.shape,
        [member, write = codec.write](const Owner& owner) { return write(*(owner.*member)); },
        Read::optional,
        [member, read = codec.read](const Field& f, Owner& owner) { owner.*member = read(f); }}
        .onlyIf([member](const Owner& owner) { return (owner.*member).has_value(); });
}

// What the writer derives from other fields for whoever reads the JSON; never read back.
template <typename Owner, typename Value, typename Get>
Member<Owner> derived(const char* key, const Codec<Value>& codec, Get get) {
    return {key, codec.shape,
            [write = codec.write, get](const Owner& owner) { return write(get(owner)); },
            Read::never};
}

// Fields of the owner itself, gathered in an object of their own; null where nullWhen says.
template <typename Owner>
Member<Owner> group(const char* key, const Table<Owner>& table, Read presence,
                    std::type_identity_t<std::function<bool(const Owner&)>> nullWhen = {}) {
    JsonShape shape = table.shape();
    shape.nullable = static_cast<bool>(nullWhen);
    return {key, shape,
            [&table, nullWhen](const Owner& owner) {
                return nullWhen && nullWhen(owner) ? json(nullptr) : table.write(owner);
            },
            presence, [&table](const Field& f, Owner& owner) { table.read(f, owner); }};
}

// --- Kinds of values ---

template <typename Value>
Codec<Value> plain(JsonType type, Value (*read)(const Field&)) {
    return {shapeOf(type), [](const Value& value) { return json(value); }, read};
}

Codec<std::string> text() {
    return plain(JsonType::string, asText);
}

Codec<bool> flag() {
    return plain(JsonType::boolean, asBool);
}

Codec<double> real() {
    return plain(JsonType::number, asReal);
}

// A median of an even count of scores may fall halfway between two; the others stay integers.
json number(double value) {
    if (isWhole(value)) return static_cast<std::int64_t>(value);
    return value;
}

Codec<double> wholeWherePossible() {
    return {shapeOf(JsonType::number), number, asReal};
}

template <typename Value>
Codec<std::optional<Value>> nullable(const Codec<Value>& codec) {
    JsonShape shape = codec.shape;
    shape.nullable = true;
    return {shape,
            [write = codec.write](const std::optional<Value>& value) {
                return value ? write(*value) : json(nullptr);
            },
            [read = codec.read](const Field& f) -> std::optional<Value> {
                if (f.value.is_null()) return std::nullopt;
                return read(f);
            }};
}

template <typename Value>
Codec<Value> objectOf(const Table<Value>& table) {
    return {table.shape(), [&table](const Value& value) { return table.write(value); },
            [&table](const Field& f) {
                Value value{};
                table.read(f, value);
                return value;
            }};
}

template <typename Value>
Codec<std::vector<Value>> listOf(const Codec<Value>& item, const char* expected = "массивом",
                                 bool nonEmpty = false) {
    return {{JsonType::array, false, {}, {item.shape}},
            [write = item.write](const std::vector<Value>& values) {
                json array = json::array();
                for (const Value& value : values) array.push_back(write(value));
                return array;
            },
            [read = item.read, expected, nonEmpty](const Field& f) {
                if (!f.value.is_array() || (nonEmpty && f.value.empty())) f.wrong(expected);
                std::vector<Value> values;
                for (std::size_t i = 0; i < f.value.size(); ++i) values.push_back(read(f[i]));
                return values;
            }};
}

// An object with a value for each kernel, under the kernels' keys.
template <typename Value>
Codec<std::array<Value, 3>> perKernel(const Codec<Value>& each, Read presence) {
    JsonShape shape = shapeOf(JsonType::object);
    for (const KernelNames& kernel : kKernelNames) shape.fields.push_back({kernel.key, each.shape});
    return {shape,
            [write = each.write](const std::array<Value, 3>& values) {
                json object = json::object();
                for (std::size_t i = 0; i < values.size(); ++i)
                    object[kKernelNames[i].key] = write(values[i]);
                return object;
            },
            [read = each.read, presence](const Field& f) {
                object(f);
                std::array<Value, 3> values{};
                for (std::size_t i = 0; i < values.size(); ++i)
                    if (const char* key = kKernelNames[i].key;
                        presence == Read::required || f.has(key))
                        values[i] = read(f[key]);
                return values;
            }};
}

Codec<Scores> scores(std::int64_t (*read)(const Field&) = asScore) {
    return perKernel(plain(JsonType::integer, read), Read::required);
}

// --- The fields of a result ---

const Table<Cpu>& cpuFields() {
    static const Table<Cpu> table{{
        field("model", &Cpu::model, nullable(text())),
        field("governor", &Cpu::governor, nullable(text())),
        field("logical", &Cpu::logical, nullable(plain(JsonType::integer, asInt))),
        field("smt", &Cpu::smt, nullable(flag())),
    }};
    return table;
}

const Table<KernelConditions>& kernelConditionsFields() {
    using K = KernelConditions;
    static const auto integer = nullable(plain(JsonType::integer, asInt));
    static const auto count = nullable(plain(JsonType::integer, asInteger));
    static const auto figure = nullable(real());
    static const Table<K> contention{{
        field("before", &K::contentionBefore, figure),
        field("after", &K::contentionAfter, figure),
    }};
    static const Table<K> table{{
        field("cpu_start", &K::cpuStart, integer),
        field("cpu_end", &K::cpuEnd, integer),
        field("migrations", &K::migrations, count),
        field("throttle_core", &K::throttleCore, count),
        field("throttle_package", &K::throttlePackage, count),
        field("mhz", &K::mhz, figure),
        field("scaling_mhz_start", &K::scalingMhzStart, figure),
        field("scaling_mhz_end", &K::scalingMhzEnd, figure),
        // Results written before the kernels' CPU time and the core's probe lack what follows.
        field("wall_ms", &K::wallMs, figure),
        field("cpu_time_share", &K::cpuTimeShare, figure),
        field("run_delay_ms", &K::runDelayMs, figure),
        field("involuntary_switches", &K::involuntarySwitches, count),
        field("steal_ms", &K::stealMs, figure),
        // Both probes or neither: a ratio is only read where the machine has the probe at all.
        group("contention", contention, Read::optional,
              [](const K& k) { return !k.contentionBefore && !k.contentionAfter; }),
    }};
    return table;
}

const Table<Conditions>& conditionsFields() {
    static const Table<Scheduling> scheduling{{
        field("policy", &Scheduling::policy, nullable(text())),
        field("nice", &Scheduling::nice, nullable(plain(JsonType::integer, asInt))),
    }};
    static const Table<Conditions> table{{
        field("virtualization", &Conditions::virtualization, nullable(text())),
        field("clocksource", &Conditions::clocksource, nullable(text())),
        field("boost", &Conditions::boost, nullable(flag())),
        field("load_average", &Conditions::loadAverage, nullable(real())),
        field("runnable_others", &Conditions::runnableOthers,
              nullable(plain(JsonType::integer, asInt))),
        field("power", &Conditions::power, nullable(text())),
        field("scheduling", &Conditions::scheduling, objectOf(scheduling)),
        field("kernels", &Conditions::kernels,
              perKernel(objectOf(kernelConditionsFields()), Read::optional)),
    }};
    return table;
}

// A run's record as the JSON gives it: its failure's reason only where it failed.
LogOutcome shownLog(const std::optional<LogOutcome>& log) {
    if (log && !log->written) return *log;
    LogOutcome shown;
    shown.written = log.has_value();
    return shown;
}

Codec<std::optional<LogOutcome>> runLog() {
    static const Table<LogOutcome> table{{
        field("written", &LogOutcome::written, flag(), Read::required),
        field("code", &LogOutcome::code, nullable(text())),
        field("error", &LogOutcome::error, nullable(text())),
    }};
    return {table.shape(),
            [](const std::optional<LogOutcome>& log) { return table.write(shownLog(log)); },
            [](const Field& f) -> std::optional<LogOutcome> {
                LogOutcome outcome;
                table.read(f, outcome);
                // Written as {"written": false, "code": null, "error": null}: nothing was to be
                // logged.
                if (!outcome.written && !outcome.code && !outcome.error) return std::nullopt;
                return outcome;
            }};
}

Codec<int> workload() {
    return plain(JsonType::integer, asWorkload);
}

const Table<SingleRun>& runFields() {
    static const Table<SingleRun> table{{
        field("k", &SingleRun::k, workload(), Read::required),
        field("elapsed_seconds", &SingleRun::elapsedSeconds, real(), Read::required)
            .readWith([](const Field& f, SingleRun& run) {
                const bool largest = run.k == BenchmarkRun::kMaxWorkload;
                run.elapsedSeconds =
                    largest && f.value.is_number() && f.value == -1 ? -1 : asSeconds(f);
            }),
        field("scores", &SingleRun::scores, scores(), Read::required)
            .readWith([](const Field& f, SingleRun& run) {
                static const Codec<Scores> any = scores(asScoreAtLargestWorkload);
                static const Codec<Scores> positive = scores();
                run.scores = (run.k == BenchmarkRun::kMaxWorkload ? any : positive).read(f);
            }),
        field("log", &SingleRun::log, runLog()),
        whenSet("conditions", &SingleRun::conditions, objectOf(conditionsFields())),
        field("warnings", &SingleRun::warnings, listOf(text())).onlyIf([](const SingleRun& run) {
            return run.conditions.has_value();
        }),
        // --clean: whether the summary counts the run.
        whenSet("counted", &SingleRun::counted, flag()),
    }};
    return table;
}

const Table<Reference>& referenceFields() {
    static const Table<Reference> table{{
        field("name", &Reference::name, text(), Read::required),
        field("scores", &Reference::scores, scores(), Read::required),
    }};
    return table;
}

const Table<Host>& hostFields() {
    static const Table<Host> table{{
        field("hostname", &Host::hostname, nullable(text())),
        field("id", &Host::id, nullable(text())),
        field("kernel", &Host::kernel, nullable(text())),
        field("os", &Host::os, nullable(text())),
    }};
    return table;
}

// How the scores of the runs spread, which the writer derives from them.
const Table<ScoreSummary>& spreadFields() {
    static const Codec<std::pair<std::int64_t, std::int64_t>> interval{
        {JsonType::array, false, {}, {shapeOf(JsonType::integer)}},
        [](const std::pair<std::int64_t, std::int64_t>& bounds) {
            return json::array({bounds.first, bounds.second});
        },
        {}};
    static const auto whole = plain(JsonType::integer, asInteger);
    static const Table<ScoreSummary> table{{
        field("median", &ScoreSummary::median, wholeWherePossible(), Read::never),
        field("minimum", &ScoreSummary::minimum, whole, Read::never),
        field("maximum", &ScoreSummary::maximum, whole, Read::never),
        field("coefficient_of_variation", &ScoreSummary::variation, nullable(real()), Read::never),
        field("confidence_interval_95", &ScoreSummary::confidence95, nullable(interval),
              Read::never),
    }};
    return table;
}

const Table<Miscount>& miscountFields() {
    static const Table<Miscount> table{{
        field("kernel", &Miscount::kernel, text(), Read::required),
        field("k", &Miscount::k, workload(), Read::required),
        field("expected", &Miscount::expected, wholeWherePossible(), Read::required),
        field("counted", &Miscount::counted, wholeWherePossible(), Read::required),
    }};
    return table;
}

const Table<CpuRun>& cpuRunFields() {
    static const Table<CpuRun> table{{
        field("cpu", &CpuRun::cpu, plain(JsonType::integer, asInt), Read::required),
        field("scores", &CpuRun::scores, scores(), Read::required),
        field("share_of_best", &CpuRun::shareOfBest, perKernel(real(), Read::optional),
              Read::required)
            .later(1),
        field("cpu_time_share", &CpuRun::cpuTimeShare, nullable(real())),
    }};
    return table;
}

const Table<ThreadsRun>& threadsFields() {
    static const auto partialScores =
        perKernel(nullable(plain(JsonType::integer, asScore)), Read::optional);
    static const auto ratios = perKernel(nullable(real()), Read::optional);
    static const Table<ThreadScores> thread{{
        field("cpu", &ThreadScores::cpu, plain(JsonType::integer, asInt), Read::required),
        field("scores", &ThreadScores::scores, partialScores, Read::required),
        field("cpu_time_share", &ThreadScores::cpuTimeShare, nullable(real())),
    }};
    static const Table<ThreadsRun> table{{
        field("count", &ThreadsRun::count, plain(JsonType::integer, asInt), Read::required),
        field("k", &ThreadsRun::k, workload(), Read::required),
        field("per_thread", &ThreadsRun::perThread, listOf(objectOf(thread)), Read::required),
        field("sum", &ThreadsRun::sum, partialScores, Read::required),
        field("single", &ThreadsRun::single, scores(), Read::required),
        field("efficiency", &ThreadsRun::efficiency, ratios, Read::required),
        field("interrupted", &ThreadsRun::interrupted, flag()),
    }};
    return table;
}

// The results file's answer for the whole result: the first run's failure, else the last run's.
LogOutcome resultLog(const Result& result) {
    for (const SingleRun& run : result.runs)
        if (run.log && !run.log->written) return shownLog(run.log);
    return shownLog(result.runs.empty() ? std::nullopt : result.runs.back().log);
}

// Only a result that is not valid may have no run: its kernel miscounted in the first. With
// --clean, every run may have been set aside, which leaves nothing to summarize.
std::optional<RunsSummary> spread(const Result& result) {
    if (std::none_of(result.runs.begin(), result.runs.end(), countsInSummary)) return std::nullopt;
    return summarizeRuns(result);
}

// --clean: the undisturbed runs asked for, and how many runs their warnings set aside, with
// how many of those carried each distorting warning (a run may carry several).
const Table<Result>& setAsideFields() {
    using R = Result;
    static const Codec<std::optional<int>> wanted{
        shapeOf(JsonType::integer),
        [](const std::optional<int>& count) { return json(count.value_or(0)); },
        [](const Field& f) {
            return std::optional(asWhole(f, 1, std::numeric_limits<int>::max()));
        }};
    static const Codec<std::int64_t> count = plain(JsonType::integer, asInteger);
    static const Codec<std::vector<std::pair<std::string, std::size_t>>> reasons = [] {
        JsonShape shape = shapeOf(JsonType::object);
        for (const WarningKind& kind : kWarningKinds)
            if (kind.distorts) shape.fields.push_back({kind.id, shapeOf(JsonType::integer), false});
        return Codec<std::vector<std::pair<std::string, std::size_t>>>{
            shape,
            [](const std::vector<std::pair<std::string, std::size_t>>& found) {
                json object = json::object();
                for (const auto& [id, runs] : found) object[id] = runs;
                return object;
            },
            {}};
    }();
    static const Table<R> table{{
        field("clean_wanted", &R::cleanWanted, wanted, Read::required),
        derived<R>("count", count,
                   [](const R& r) { return static_cast<std::int64_t>(setAsideRuns(r)->count); }),
        derived<R>("reasons", reasons, [](const R& r) { return setAsideRuns(r)->reasons; }),
    }};
    return table;
}

const Table<Result>& resultFields() {
    using R = Result;
    static const Table<R> tool{{
        derived<R>("name", text(), [](const R&) { return std::string("quorvel-cli"); }),
        derived<R>("version", text(), [](const R& r) { return r.version; }),
    }};
    static const Table<R> log{{
        derived<R>("written", flag(), [](const R& r) { return resultLog(r).written; }),
        field("path", &R::logPath, nullable(text())),
        derived<R>("code", nullable(text()), [](const R& r) { return resultLog(r).code; }),
        derived<R>("error", nullable(text()), [](const R& r) { return resultLog(r).error; }),
    }};
    static const auto medians = nullable(perKernel(wholeWherePossible(), Read::never));
    static const auto summary = nullable(perKernel(objectOf(spreadFields()), Read::never));
    static const Table<R> table{{
        Member<R>{"schema_version", shapeOf(JsonType::integer),
                  [](const R&) { return json(kResultSchemaVersion); }, Read::optional,
                  // A newer form may mean something else by the same fields: refused rather
                  // than misread.
                  [](const Field& f, R&) {
                      const int schema = asWhole(f, 1, std::numeric_limits<int>::max());
                      if (schema > kResultSchemaVersion)
                          throw ResultError("схема результата версии " + std::to_string(schema) +
                                            " новее, чем знает эта программа (" +
                                            std::to_string(kResultSchemaVersion) + ")");
                  }},
        group("tool", tool, Read::never),
        field("timestamp", &R::timestamp, nullable(text())).later(2),
        field("host", &R::host, nullable(objectOf(hostFields()))).later(1),
        field("version", &R::version, text(), Read::required),
        field("valid", &R::valid, flag()),
        field("cpu", &R::cpu, objectOf(cpuFields())),
        field("conditions", &R::conditions, nullable(objectOf(conditionsFields()))),
        field("warnings", &R::warnings, listOf(text())),
        // The last run's k, and the runs' medians: a median of an even count may be halfway
        // between two scores.
        derived<R>("k", nullable(workload()),
                   [](const R& r) {
                       return r.runs.empty() ? std::nullopt : std::optional(r.runs.back().k);
                   }),
        derived<R>("elapsed_seconds", nullable(real()),
                   [](const R& r) {
                       const auto s = spread(r);
                       return s ? std::optional(s->medianSeconds) : std::nullopt;
                   }),
        derived<R>(
            "scores", medians,
            [](const R& r) -> std::optional<std::array<double, 3>> {
                const auto s = spread(r);
                if (!s) return std::nullopt;
                return std::array{s->scores[0].median, s->scores[1].median, s->scores[2].median};
            }),
        field("reference", &R::reference, objectOf(referenceFields()), Read::required),
        // Whether every record was written, and the first failure's reason.
        group("log", log, Read::optional),
        field("runs", &R::runs, listOf(objectOf(runFields()), "непустым массивом", true),
              Read::required),
        group("set_aside", setAsideFields(), Read::optional).onlyIf([](const R& r) {
            return r.cleanWanted.has_value();
        }),
        // The spread of each score.
        derived<R>("summary", summary,
                   [](const R& r) {
                       const auto s = spread(r);
                       return s ? std::optional(s->scores) : std::nullopt;
                   }),
        whenSet("miscount", &R::miscount, objectOf(miscountFields())).later(3),
        whenSet("per_cpu", &R::perCpu, listOf(objectOf(cpuRunFields()))).later(3),
        whenSet("threads", &R::threads, objectOf(threadsFields())).later(3),
    }};
    return table;
}

}  // namespace

json toJson(const Result& result) {
    return resultFields().write(result);
}

JsonShape resultJsonShape() {
    return resultFields().shape();
}

Result readResult(std::string_view text) {
    // Whatever the text holds ends as a ResultError: a number beyond a double, a nesting or a
    // string that memory cannot hold.
    try {
        if (nestsDeeper(text, kDeepestNesting))
            throw ResultError("не результат: вложенность глубже " +
                              std::to_string(kDeepestNesting));
        const ReadJson document = ReadJson::parse(text);
        const Field root{document, ""};
        if (!root.value.is_object()) throw ResultError("не результат: документ не объект JSON");
        Result result;
        resultFields().read(root, result);
        return result;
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
    FileOutcome read;
    try {
        read = readWholeRegularFile(path.string(), kResultFileLimit, contents);
    } catch (const std::bad_alloc&) {
        throw ResultError("не хватило памяти, чтобы прочитать результат");
    }
    if (!read.done()) throw ResultError(read.reason());
    return readResult(contents);
}

Result readValidResultFile(const std::filesystem::path& path) {
    Result result = readResultFile(path);
    if (!result.valid)
        throw ResultError("результат недействителен (valid: false), его оценки не в счёт");
    if (std::none_of(result.runs.begin(), result.runs.end(), countsInSummary))
        throw ResultError("все прогоны отложены (--clean), учтённых нет");
    return result;
}
