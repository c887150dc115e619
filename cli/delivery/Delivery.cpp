#include "cli/delivery/Delivery.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/delivery/PushGateway.h"
#include "cli/formats/JsonFormat.h"
#include "cli/formats/PrometheusFormat.h"
#include "cli/formats/TextFormat.h"
#include "cli/terminal/OutputCharset.h"
#include "common/AtomicFile.h"

namespace {

// A place the result goes to, written in the format that the place reads. One that cannot
// take it says why on err; take returns false when the result is lost there rather than
// merely not written (the exit status says so).
class Destination {
public:
    virtual ~Destination() = default;
    virtual bool take(const std::string& text, const Console& console) const = 0;
};

class StandardOutput : public Destination {
public:
    // utf8: for programs, which read UTF-8 whatever the terminal's character set.
    explicit StandardOutput(bool utf8) : utf8_(utf8) {}
    bool take(const std::string& text, const Console& console) const override {
        if (utf8_) {
            const UnconvertedOutput unconverted(console.out);
            console.out << text;
        } else {
            console.out << text;
        }
        console.out.flush();
        return static_cast<bool>(console.out);
    }

private:
    bool utf8_;
};

class OutputFile : public Destination {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    bool take(const std::string& text, const Console& console) const override {
        const AtomicWrite write = writeFileAtomically(path_, text);
        switch (write.outcome) {
            case AtomicWrite::Written:
                break;
            case AtomicWrite::Failed:
                console.err << "quorvel-cli: предупреждение: результат не записан в " << path_
                            << ": " << write.reason << '\n';
                break;
            case AtomicWrite::Refused:
                // Not a warning: a name that is a link, a device or a FIFO is a mistake or a
                // trap, and a script must not take the result for kept.
                console.err << "quorvel-cli: результат не записан в " << path_ << ": "
                            << write.reason << '\n';
                return false;
        }
        return true;
    }

private:
    std::string path_;
};

class Pushgateway : public Destination {
public:
    Pushgateway(std::string url, std::string instance)
        : url_(std::move(url)), instance_(std::move(instance)) {}
    bool take(const std::string& text, const Console& console) const override {
        // Said either way, on err: standard output may be JSON or metrics that a program reads,
        // and whoever pushes from a script wants to see where the figures went.
        if (const std::string why = pushMetrics(url_, instance_, text); !why.empty())
            console.err << "quorvel-cli: предупреждение: результат не отправлен в "
                        << pushGroupUrl(url_, instance_) << ": " << why << '\n';
        else
            console.err << "quorvel-cli: результат отправлен в " << pushGroupUrl(url_, instance_)
                        << '\n';
        return true;
    }

private:
    std::string url_, instance_;
};

using Format = std::function<std::string(const Result&)>;

std::string jsonText(const Result& result) {
    std::ostringstream text;
    printJson(text, result);
    return text.str();
}

Format textFormat(bool withWarnings, std::size_t columns) {
    return [withWarnings, columns](const Result& result) {
        std::ostringstream text;
        printText(text, result, columns, withWarnings);
        return text.str();
    };
}

// The Pushgateway's instance: the result's host name, which --host-name may have set.
std::string instanceName(const Result& result) {
    if (result.host && result.host->hostname) return *result.host->hostname;
    return "unknown";
}

struct Delivery {
    Format format;
    std::unique_ptr<Destination> destination;
};

// Standard output first, so that a slow file system or gateway never holds the result back.
std::vector<Delivery> deliveries(const CliOptions& options, const Result& result,
                                 const Console& console) {
    std::vector<Delivery> all;
    switch (options.format) {
        case OutputFormat::Text:
            all.push_back({textFormat(!options.quiet, console.columns),
                           std::make_unique<StandardOutput>(false)});
            break;
        case OutputFormat::Json:
            all.push_back({jsonText, std::make_unique<StandardOutput>(true)});
            break;
        case OutputFormat::Prometheus:
            all.push_back({prometheusText, std::make_unique<StandardOutput>(true)});
            break;
    }
    if (options.output) all.push_back({jsonText, std::make_unique<OutputFile>(*options.output)});
    if (options.push)
        all.push_back(
            {prometheusText, std::make_unique<Pushgateway>(*options.push, instanceName(result))});
    return all;
}

}  // namespace

bool deliverResult(const CliOptions& options, const Result& result, const Console& console) {
    bool kept = true;
    for (const Delivery& target : deliveries(options, result, console))
        kept = target.destination->take(target.format(result), console) && kept;
    return kept;
}
