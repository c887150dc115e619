#include "cli/commands/ReportCommand.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/commands/CommandOptions.h"
#include "cli/formats/NumberText.h"
#include "cli/terminal/OutputCharset.h"
#include "common/Quoted.h"
#include "common/TextColumns.h"
#include "result/Fleet.h"
#include "result/ResultJson.h"

namespace {

using json = nlohmann::ordered_json;

enum OptionId : int { kHelp = 'h', kJson = 256 };

constexpr option kLongOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

struct ReportOptions {
    std::vector<std::string> files;
    bool json = false;
    bool help = false;
};

std::string parse(int argc, char* argv[], ReportOptions& options) {
    const std::string error = readCommandOptions(
        argc, argv, kLongOptions, [&](int id, const char*) -> std::optional<std::string> {
            if (id == kHelp) {
                options.help = true;
                return "";
            }
            options.json = true;
            return std::nullopt;
        });
    if (!error.empty() || options.help) return error;
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    if (options.files.empty()) return "нужен хотя бы один файл результата";
    return {};
}

struct Skipped {
    std::string file, reason;
};

// The first width characters of a UTF-8 text, the last of them an ellipsis when cut.
std::string shorten(const std::string& text, std::size_t width) {
    if (characters(text) <= width) return text;
    if (width == 0) return {};
    std::size_t kept = 0, at = 0;
    while (at < text.size() && kept < width - 1) {
        ++at;
        while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
        ++kept;
    }
    return text.substr(0, at) + "…";
}

// A table of text cells; the columns given as shrinkable give up characters, in their order,
// until the lines fit.
struct Table {
    std::vector<std::vector<std::string>> rows;  // the first is the heading
    std::vector<bool> rightAligned;

    std::vector<std::size_t> widths() const {
        std::vector<std::size_t> w(rightAligned.size(), 0);
        for (const auto& row : rows)
            for (std::size_t c = 0; c < row.size(); ++c) w[c] = std::max(w[c], characters(row[c]));
        return w;
    }

    void print(std::ostream& out, std::size_t columns,
               const std::vector<std::pair<std::size_t, std::size_t>>& shrinkable) const {
        std::vector<std::size_t> w = widths();
        std::size_t total = 0;
        for (const std::size_t width : w) total += width;
        total += 2 * (w.size() - 1);
        for (const auto& [column, minimum] : shrinkable) {
            if (total <= columns) break;
            const std::size_t give =
                std::min(total - columns, w[column] > minimum ? w[column] - minimum : 0);
            w[column] -= give;
            total -= give;
        }
        for (const auto& row : rows) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string cell = shorten(row[c], w[c]);
                if (c > 0) line += "  ";
                line += rightAligned[c] ? padLeft(cell, w[c]) : padRight(cell, w[c]);
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out << line << '\n';
        }
    }
};

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : ", ") + text;
    return all.empty() ? "—" : all;
}

// A score beside its share of the fleet's median, marked when the host is behind its model.
std::vector<std::string> scoreCells(const std::array<double, 3>& medians,
                                    const std::array<double, 3>& shares,
                                    const std::array<bool, 3>& behind, std::size_t valueWidth) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < 3; ++i)
        cells.push_back(padLeft(medianText(medians[i]), valueWidth) + ' ' + fixed(shares[i], 2) +
                        (behind[i] ? '*' : ' '));
    return cells;
}

void printText(std::ostream& out, const Fleet& fleet, std::size_t results, std::size_t columns) {
    out << "Парк: узлов " << fleet.hosts.size() << ", результатов " << results << "\n\n";
    enum Column : std::size_t { kName, kModel, kVariation = 5, kWarnings };
    std::size_t valueWidth = 0;
    for (const double median : fleet.medians)
        valueWidth = std::max(valueWidth, medianText(median).size());
    for (const FleetHost& host : fleet.hosts)
        for (const double median : host.medians)
            valueWidth = std::max(valueWidth, medianText(median).size());

    Table table;
    table.rows.push_back({"Узел", "ЦП"});
    for (const std::string_view name : kScoreHeads)
        table.rows[0].emplace_back(std::string(name) + ' ');
    table.rows[0].insert(table.rows[0].end(), {"Вариация", "Предупреждения"});
    table.rightAligned = {false, false, true, true, true, true, false};

    bool anyBehind = false;
    for (const FleetHost& host : fleet.hosts) {
        std::vector<std::string> row{host.name, host.cpuModel.value_or("—")};
        for (std::string& cell :
             scoreCells(host.medians, host.shareOfFleet, host.behindModel, valueWidth))
            row.push_back(std::move(cell));
        row.push_back(host.largestVariation ? fixed(*host.largestVariation * 100, 1) + " %" : "—");
        row.push_back(joined(host.warnings));
        table.rows.push_back(row);
        anyBehind = anyBehind || host.behind();
    }
    std::vector<std::string> medians{"Медиана", ""};
    for (std::string& cell : scoreCells(fleet.medians, {1, 1, 1}, {}, valueWidth))
        medians.push_back(std::move(cell));
    medians.insert(medians.end(), {"", ""});
    table.rows.push_back(medians);

    // The CPU model gives way first, then the warnings, then the host's name; where eight
    // characters of each are still too wide, they give way again in the same order.
    table.print(out, columns,
                {{kModel, 8}, {kWarnings, 8}, {kName, 8}, {kModel, 6}, {kWarnings, 5}, {kName, 6}});
    out << "\nОценка — медиана всех прогонов узла, рядом её доля от медианы парка;\n"
           "вариация — наибольший коэффициент вариации трёх оценок.\n";
    if (anyBehind)
        out << "* — больше чем на " << fixed(kBehindModel * 100, 0)
            << " % ниже медианы узлов с тем же процессором.\n";
}

json scoreObject(const std::array<double, 3>& values) {
    json object = json::object();
    for (std::size_t i = 0; i < 3; ++i) {
        const double v = values[i];
        object[kKernelKeys[i]] = isWhole(v) ? json(static_cast<std::int64_t>(v)) : json(v);
    }
    return object;
}

json jsonReport(const Fleet& fleet, const std::vector<Skipped>& skipped) {
    json hosts = json::array();
    for (const FleetHost& host : fleet.hosts) {
        json share = json::object(), behind = json::object();
        for (std::size_t i = 0; i < 3; ++i) {
            share[kKernelKeys[i]] = host.shareOfFleet[i];
            behind[kKernelKeys[i]] = host.behindModel[i];
        }
        hosts.push_back({{"name", host.name},
                         {"cpu_model", host.cpuModel ? json(*host.cpuModel) : json(nullptr)},
                         {"results", host.results},
                         {"runs", host.runs},
                         {"scores", scoreObject(host.medians)},
                         {"share_of_fleet", share},
                         {"largest_coefficient_of_variation",
                          host.largestVariation ? json(*host.largestVariation) : json(nullptr)},
                         {"warnings", host.warnings},
                         {"behind_model", behind}});
    }
    json skippedFiles = json::array();
    for (const Skipped& s : skipped)
        skippedFiles.push_back({{"file", s.file}, {"reason", s.reason}});
    return {{"hosts", hosts},
            {"fleet_median", scoreObject(fleet.medians)},
            {"behind_model_threshold", kBehindModel},
            {"skipped", skippedFiles}};
}

}  // namespace

std::string reportUsage() {
    return "Использование: quorvel-cli report [ПАРАМЕТРЫ] ФАЙЛ...\n"
           "Результаты многих машин (quorvel-cli --json или --output) в одной таблице: по строке\n"
           "на узел — имя, процессор, медианы трёх оценок и их доля от медианы парка, наибольший\n"
           "коэффициент вариации, предупреждения; строки по убыванию целочисленной оценки.\n"
           "Узел, отстающий больше чем на 10 % от медианы узлов с тем же процессором, отмечен *.\n"
           "Файлы, которые не результаты, названы и пропущены.\n"
           "\n"
           "  --json      то же одним объектом JSON\n"
           "  -h, --help  эта справка\n"
           "\n"
           "Код возврата: 0 — готово, 2 — неверная командная строка, 5 — ни один файл\n"
           "не результат, 6 — вывод потерян.\n";
}

int runReportCommand(int argc, char* argv[], const Console& console, std::size_t columns) {
    ReportOptions options;
    if (const std::string error = parse(argc, argv, options); !error.empty()) {
        console.err << "quorvel-cli report: " << error << '\n' << reportUsage();
        return kExitBadCommandLine;
    }
    if (options.help) {
        console.out << reportUsage();
        return kExitFinished;
    }

    std::vector<NamedResult> results;
    std::vector<Skipped> skipped;
    for (const std::string& file : options.files) {
        try {
            Result result = readResultFile(file);
            if (!result.valid) {
                skipped.push_back({file, "результат недействителен (valid: false)"});
                continue;
            }
            std::string name = result.host && result.host->hostname ? *result.host->hostname : file;
            results.push_back({std::move(name), std::move(result)});
        } catch (const ResultError& error) {
            skipped.push_back({file, error.what()});
        }
    }
    for (const Skipped& s : skipped)
        console.err << "quorvel-cli report: " << s.file << ": " << s.reason << "; пропущен\n";
    if (results.empty()) {
        console.err << "quorvel-cli report: ни один файл не результат\n";
        return kExitUnreadableFile;
    }

    const Fleet fleet = summarizeFleet(results);
    if (options.json) {
        const UnconvertedOutput utf8(console.out);
        console.out
            << jsonReport(fleet, skipped).dump(2, ' ', false, json::error_handler_t::replace)
            << '\n';
    } else
        printText(console.out, fleet, results.size(), columns);
    console.out.flush();
    if (!console.out) {
        console.err << "quorvel-cli report: не удалось вывести результат\n";
        return kExitOutputLost;
    }
    return kExitFinished;
}
