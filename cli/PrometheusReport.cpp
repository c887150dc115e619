/*
 * Turns a result into the text format that Prometheus scrapes. prometheusReport() takes medians
 * and variations from summarizeRuns(), collects them as labelled samples and hands them to an
 * Exposition, which appends one metric after another to its text. Label values pass through
 * prometheusLabelValue() and help texts through escapeHelp(), as the format escapes the two
 * differently.
 */
#include "PrometheusReport.h"

#include <charconv>
#include <optional>
#include <vector>

#include "Statistics.h"

namespace {

// The shortest text that reads back as the same double; Prometheus parses it as Go does.
std::string number(double value) {
    // The shortest round-trip form of a double takes at most 24 characters, so 32 are enough.
    // to_chars also ignores the locale, so the decimal mark stays a point.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "NaN";
}

struct Sample {
    std::string labels;  // {name="value",...}, or empty
    double value;
};

class Exposition {
public:
    void gauge(std::string_view name, std::string_view help, const std::vector<Sample>& samples) {
        // A metric without samples leaves no HELP or TYPE line either.
        if (samples.empty()) return;
        text_ += "# HELP " + std::string(name) + ' ' + escapeHelp(help) + '\n';
        text_ += "# TYPE " + std::string(name) + " gauge\n";
        for (const Sample& s : samples)
            text_ += std::string(name) + s.labels + ' ' + number(s.value) + '\n';
    }
    const std::string& text() const { return text_; }

private:
    // A double quote stays as it is here, since help text is not quoted.
    static std::string escapeHelp(std::string_view help) {
        std::string escaped;
        for (const char c : help) {
            if (c == '\\')
                escaped += "\\\\";
            else if (c == '\n')
                escaped += "\\n";
            else
                escaped += c;
        }
        return escaped;
    }

    std::string text_;
};

std::string label(std::string_view name, std::string_view value) {
    return std::string(name) + "=\"" + prometheusLabelValue(value) + '"';
}

std::string kernelLabel(std::size_t kernel) {
    return '{' + label("kernel", kKernelKeys[kernel]) + '}';
}

}  // namespace

std::string prometheusLabelValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

// result.runs must not be empty, as its last run is read for k.
std::string prometheusReport(const Result& result) {
    const RunsSummary summary = summarizeRuns(result);
    Exposition out;

    std::vector<Sample> scores, variations;
    for (std::size_t i = 0; i < 3; ++i) {
        scores.push_back({kernelLabel(i), summary.scores[i].median});
        // A score without a variation is skipped rather than given a false 0. The kernel label
        // keeps the others apart, and when none has a variation the metric is left out.
        if (const auto& v = summary.scores[i].variation) variations.push_back({kernelLabel(i), *v});
    }
    out.gauge("quorvel_score", "Оценка теста, 100 000 операций в секунду; медиана прогонов.",
              scores);
    out.gauge("quorvel_score_coefficient_of_variation",
              "Стандартное отклонение оценок прогонов, делённое на их среднее.", variations);
    out.gauge("quorvel_run_seconds", "Время прогона трёх тестов в секундах; медиана прогонов.",
              {{"", summary.medianSeconds}});
    out.gauge("quorvel_k", "Коэффициент нагрузки k последнего прогона.",
              {{"", static_cast<double>(result.runs.back().k)}});
    out.gauge("quorvel_runs", "Число принятых прогонов.",
              {{"", static_cast<double>(result.runs.size())}});

    // The closing brace is added at the gauge call, so the optional cpu_model label can still be
    // appended here.
    std::string info = '{' + label("version", result.version);
    if (result.cpu.model) info += ',' + label("cpu_model", *result.cpu.model);
    out.gauge("quorvel_info", "Версия программы и модель процессора; значение всегда 1.",
              {{info + '}', 1}});
    return out.text();
}
