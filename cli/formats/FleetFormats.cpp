#include "cli/formats/FleetFormats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/formats/NumberText.h"
#include "cli/formats/ShownText.h"
#include "cli/formats/WarningLines.h"
#include "common/TextColumns.h"
#include "common/TextTable.h"
#include "result/Warnings.h"

namespace {

using json = nlohmann::ordered_json;

// The kinds of warning that the fleet's hosts have, in the order of result/Warnings.h and those
// of a newer version of the program after them as they come; a kind's mark is its place, from 1.
std::vector<std::string> warningKinds(const Fleet& fleet) {
    std::vector<std::string> kinds;
    for (const FleetHost& host : fleet.hosts)
        for (const std::string& warning : host.warnings)
            if (std::find(kinds.begin(), kinds.end(), warning) == kinds.end())
                kinds.push_back(warning);
    std::stable_sort(kinds.begin(), kinds.end(), [](const std::string& a, const std::string& b) {
        return warningOrder(a) < warningOrder(b);
    });
    return kinds;
}

std::string marks(const std::vector<std::string>& warnings, const std::vector<std::string>& kinds) {
    std::vector<std::size_t> numbers;
    for (const std::string& warning : warnings)
        numbers.push_back(static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), warning) -
                                                   kinds.begin()) +
                          1);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (const std::size_t number : numbers) {
        if (!text.empty()) text += ',';
        text += std::to_string(number);
    }
    return text.empty() ? "—" : text;
}

// What a host's warning of this kind found, where the kind names that.
std::vector<std::string> foundBy(const FleetHost& host, const std::string& kind) {
    if (kind == warning::kVirtualMachine) return host.hypervisors;
    if (kind == warning::kGovernor) return host.governors;
    return {};
}

// Each mark and its warning's name, with what the hosts that have it found.
std::string legend(const Fleet& fleet, const std::vector<std::string>& kinds) {
    TextTable table{.columns = {{Align::Right}, {Align::Left, 0, " "}}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::vector<std::string> found;
        for (const FleetHost& host : fleet.hosts)
            for (const std::string& text : foundBy(host, kinds[i]))
                if (std::find(found.begin(), found.end(), text) == found.end())
                    found.push_back(text);
        table.rows.push_back({std::to_string(i + 1), warningName(kinds[i], found)});
    }
    return table.text();
}

// Scores are whole numbers; a median halfway between two is rounded as printf rounds, to the
// even one, and shows as whole as the others do.
std::string scoreText(double median) {
    return fixed(median, 0);
}

// A score beside its share of the fleet's median, marked when the host is behind its model.
std::vector<std::string> scoreCells(const std::array<double, 3>& medians,
                                    const std::array<double, 3>& shares,
                                    const std::array<bool, 3>& behind, std::size_t valueWidth) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < kKernels.size(); ++i)
        cells.push_back(padLeft(scoreText(medians[i]), valueWidth) + ' ' + fixed(shares[i], 2) +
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

std::string fleetText(const FleetFiles& files, const TextLayout& layout) {
    const Fleet& fleet = files.fleet;
    const std::size_t columns = layout.columns;
    std::ostringstream out;
    out << "Парк: узлов " << fleet.hosts.size() << ", результатов " << files.results << "\n\n";
    enum Column : std::size_t { kName, kModel, kFirstScore, kVariation = 5, kWarnings };
    std::size_t valueWidth = 0;
    for (const double median : fleet.medians)
        valueWidth = std::max(valueWidth, scoreText(median).size());
    for (const FleetHost& host : fleet.hosts)
        for (const double median : host.medians)
            valueWidth = std::max(valueWidth, scoreText(median).size());
    const std::vector<std::string> kinds = warningKinds(fleet);
    std::size_t widestMarks = 0;
    for (const FleetHost& host : fleet.hosts)
        widestMarks = std::max(widestMarks, characters(marks(host.warnings, kinds)));

    // The CPU model gives way first, then the warnings' heading, then the host's name, cut in
    // its middle since names differ at their ends; where eight characters of each are too wide,
    // they give way again in the same order. The marks themselves stay whole, and so do the
    // scores: where the line cannot hold them, each row goes on two.
    const TextColumn score{Align::Right};
    TextTable table{.columns = {{Align::Left, 0, "  ", Cut::Middle},
                                {Align::Left},
                                score,
                                score,
                                score,
                                score,
                                {Align::Left}},
                    .rows = {{"Узел", "ЦП"}},
                    .shortening = {{kModel, 8},
                                   {kWarnings, std::max<std::size_t>(8, widestMarks)},
                                   {kName, 8},
                                   {kModel, 6},
                                   {kWarnings, std::max<std::size_t>(5, widestMarks)},
                                   {kName, 6}},
                    .breakBefore = kFirstScore};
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
        row.push_back(marks(host.warnings, kinds));
        table.rows.push_back(std::move(row));
        anyBehind = anyBehind || host.behind();
    }
    std::vector<std::string> medians{"Медиана", ""};
    for (std::string& cell : scoreCells(fleet.medians, {1, 1, 1}, {}, valueWidth))
        medians.push_back(std::move(cell));
    table.rows.push_back(std::move(medians));

    out << table.text(columns);
    if (!kinds.empty()) out << '\n' << legend(fleet, kinds);
    out << '\n'
        << wrappedText(
               "Оценка — медиана всех прогонов узла, рядом её доля от медианы парка;\n"
               "вариация — наибольший коэффициент вариации трёх оценок.",
               columns);
    if (anyBehind)
        out << wrappedText("* — больше чем на " + fixed(kBehindModel * 100, 0) +
                               " % ниже медианы узлов с тем же процессором.",
                           columns);
    return out.str();
}

std::string fleetJson(const FleetFiles& files, const TextLayout&) {
    const Fleet& fleet = files.fleet;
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
    for (const SkippedFile& s : files.skipped)
        skippedFiles.push_back({{"file", s.file}, {"reason", s.reason}});
    const json document{{"hosts", hosts},
                        {"fleet_median", scoreObject(fleet.medians)},
                        {"behind_model_threshold", kBehindModel},
                        {"skipped", skippedFiles}};
    return document.dump(2, ' ', false, json::error_handler_t::replace) + '\n';
}
