/*
 * Holds one table of the result's formats, from which the lookups and the list of names all draw,
 * so a new row reaches each of them at once. The two lookups differ on a miss: an unknown name
 * gives nullopt, for the caller to deal with, while a format without a row gets the first one.
 */
#include "cli/formats/ResultFormats.h"

#include "cli/formats/JsonFormat.h"
#include "cli/formats/PrometheusFormat.h"
#include "cli/formats/TextFormat.h"

namespace {

constexpr ResultFormat kResultFormats[] = {
    {OutputFormat::Text, resultText, false},
    {OutputFormat::Json, resultJson, true},
    {OutputFormat::Prometheus, prometheusText, true, "текстовый формат Prometheus 0.0.4"},
};

}  // namespace

std::span<const ResultFormat> resultFormats() {
    return kResultFormats;
}

const ResultFormat& resultFormat(OutputFormat format) {
    for (const ResultFormat& row : kResultFormats)
        if (row.format == format) return row;
    return kResultFormats[0];
}

std::optional<OutputFormat> formatNamed(std::string_view name) {
    for (const ResultFormat& row : kResultFormats)
        if (row.format.name() == name) return row.format;
    return std::nullopt;
}

std::string formatNames(bool withAbout) {
    std::string list;
    for (std::size_t i = 0; i < std::size(kResultFormats); ++i) {
        const ResultFormat& row = kResultFormats[i];
        // With three rows, the second follows a comma and the third, where i + 1 is 3, the "или".
        if (i > 0) list += i + 1 < std::size(kResultFormats) ? ", " : " или ";
        list += row.format.name();
        if (!withAbout) continue;
        // The default says so; the table's order makes it the default.
        std::string about(i == 0 ? "по умолчанию" : "");
        if (!row.about.empty()) about += (about.empty() ? "" : ", ") + std::string(row.about);
        if (!about.empty()) list += " (" + about + ")";
    }
    return list;
}
