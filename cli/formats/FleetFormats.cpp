#include "cli/formats/FleetFormats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "cli/formats/NumberText.h"
#include "cli/formats/ShownText.h"
#include "common/TextColumns.h"
#include "common/TextTable.h"

namespace {

using json = nlohmann::ordered_json;

// The warnings' identifiers are the results' text, from other machines.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : ", ") + text;
    return all.empty() ? "—" : shownText(all);
}

// A score beside its share of the fleet's median, marked when the host is behind its model.
std::vector<std::string> scoreCells(const std::array<double, 3>& medians,
                                    const std::array<double, 3>& shares,
                                    const std::array<bool, 3>& behind, std::size_t valueWidth) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < kKernels.size(); ++i)
        cells.push_back(padLeft(medianText(medians[i]), valueWidth) + ' ' + fixed(shares[i], 2) +
                        (behind[i] ? '*' : ' '));
    return cells;
}

json scoreObject(const std::array<double, 3>& values) {
    json object = json::object();
    for (std::size_t i = 0; i < kKernels.size(); ++i) {
        const double v = values[i];
        object[kKernelNames[i].key] = isWhole(v) ? json(static_cast<std::int64_t>(v)) : json(v);
    }
    return object;
}

}  // namespace

void printFleet(std::ostream& out, const Fleet& fleet, std::size_t results, std::size_t columns) {
    out << "Парк: узлов " << fleet.hosts.size() << ", результатов " << results << "\n\n";
    enum Column : std::size_t { kName, kModel, kVariation = 5, kWarnings };
    std::size_t valueWidth = 0;
    for (const double median : fleet.medians)
        valueWidth = std::max(valueWidth, medianText(median).size());
    for (const FleetHost& host : fleet.hosts)
        for (const double median : host.medians)
            valueWidth = std::max(valueWidth, medianText(median).size());

    // The CPU model gives way first, then the warnings, then the host's name; where eight
    // characters of each are still too wide, they give way again in the same order.
    const TextColumn score{Align::Right};
    TextTable table{
        .columns = {{Align::Left}, {Align::Left}, score, score, score, score, {Align::Left}},
        .rows = {{"Узел", "ЦП"}},
        .shortening = {
            {kModel, 8}, {kWarnings, 8}, {kName, 8}, {kModel, 6}, {kWarnings, 5}, {kName, 6}}};
    for (const KernelNames& names : kKernelNames)
        table.rows[0].emplace_back(std::string(names.heading) + ' ');
    table.rows[0].insert(table.rows[0].end(), {"Вариация", "Предупреждения"});

    bool anyBehind = false;
    for (const FleetHost& host : fleet.hosts) {
        // A host's name and model are its results' text: shown without their control
        // characters, and cut before the table narrows them to its width.
        std::vector<std::string> row{shownText(host.name), shownText(host.cpuModel.value_or("—"))};
        for (std::string& cell :
             scoreCells(host.medians, host.shareOfFleet, host.behindModel, valueWidth))
            row.push_back(std::move(cell));
        row.push_back(host.largestVariation ? fixed(*host.largestVariation * 100, 1) + " %" : "—");
        row.push_back(joined(host.warnings));
        table.rows.push_back(std::move(row));
        anyBehind = anyBehind || host.behind();
    }
    std::vector<std::string> medians{"Медиана", ""};
    for (std::string& cell : scoreCells(fleet.medians, {1, 1, 1}, {}, valueWidth))
        medians.push_back(std::move(cell));
    table.rows.push_back(std::move(medians));

    out << table.text(columns) << '\n'
        << wrappedText(
               "Оценка — медиана всех прогонов узла, рядом её доля от медианы парка;\n"
               "вариация — наибольший коэффициент вариации трёх оценок.",
               columns);
    if (anyBehind)
        out << wrappedText("* — больше чем на " + fixed(kBehindModel * 100, 0) +
                               " % ниже медианы узлов с тем же процессором.",
                           columns);
}

json fleetJson(const Fleet& fleet, const std::vector<SkippedFile>& skipped) {
    json hosts = json::array();
    for (const FleetHost& host : fleet.hosts) {
        json share = json::object(), behind = json::object();
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            share[kKernelNames[i].key] = host.shareOfFleet[i];
            behind[kKernelNames[i].key] = host.behindModel[i];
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
    for (const SkippedFile& s : skipped)
        skippedFiles.push_back({{"file", s.file}, {"reason", s.reason}});
    return {{"hosts", hosts},
            {"fleet_median", scoreObject(fleet.medians)},
            {"behind_model_threshold", kBehindModel},
            {"skipped", skippedFiles}};
}
