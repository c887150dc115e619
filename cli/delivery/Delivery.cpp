#include "cli/delivery/Delivery.h"

#include <sstream>

#include "cli/delivery/PushGateway.h"
#include "cli/formats/JsonFormat.h"
#include "cli/formats/PrometheusFormat.h"
#include "cli/formats/TextFormat.h"
#include "cli/terminal/OutputCharset.h"
#include "common/AtomicFile.h"

namespace {

std::string jsonText(const Result& result) {
    std::ostringstream text;
    printJsonReport(text, result);
    return text.str();
}

// The Pushgateway's instance: the result's host name, which --host-name may have set.
std::string instanceName(const Result& result) {
    if (result.host && result.host->hostname) return *result.host->hostname;
    return "unknown";
}

}  // namespace

bool deliverReport(const CliOptions& options, const Result& result, const Console& console) {
    switch (options.format) {
        case OutputFormat::Text:
            printReport(console.out, result, !options.quiet);
            break;
        case OutputFormat::Json: {
            const UnconvertedOutput utf8(console.out);
            printJsonReport(console.out, result);
            break;
        }
        case OutputFormat::Prometheus: {
            const UnconvertedOutput utf8(console.out);
            console.out << prometheusReport(result);
            break;
        }
    }
    console.out.flush();

    if (options.output) {
        if (const std::string why = writeFileAtomically(*options.output, jsonText(result));
            !why.empty())
            console.err << "quorvel-cli: предупреждение: результат не записан в " << *options.output
                        << ": " << why << '\n';
    }
    if (options.push) {
        const std::string instance = instanceName(result);
        if (const std::string why = pushMetrics(*options.push, instance, prometheusReport(result));
            !why.empty())
            console.err << "quorvel-cli: предупреждение: результат не отправлен в "
                        << pushGroupUrl(*options.push, instance) << ": " << why << '\n';
    }
    return static_cast<bool>(console.out);
}
