#include "cli/delivery/Delivery.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/delivery/PushGateway.h"
#include "cli/delivery/StandardOutput.h"
#include "cli/formats/ResultFormats.h"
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
    explicit StandardOutput(bool forPrograms) : forPrograms_(forPrograms) {}
    bool take(const std::string& text, const Console& console) const override {
        return printOnStandardOutput(console, text, forPrograms_);
    }

private:
    bool forPrograms_;
};

class OutputFile : public Destination {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    bool take(const std::string& text, const Console& console) const override {
        const FileOutcome write = writeFileAtomically(path_, text);
        if (write.done()) return true;
        // Not a warning: a name that is a link, a device or a FIFO is a mistake or a trap,
        // and a script must not take the result for kept.
        if (write.failure().kind == FileFailure::Kind::NotRegularFile) {
            console.err << "quorvel-cli: результат не записан в " << path_ << ": " << write.reason()
                        << '\n';
            return false;
        }
        console.err << "quorvel-cli: предупреждение: результат не записан в " << path_ << ": "
                    << write.reason() << '\n';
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
        if (const PushOutcome push = pushMetrics(url_, instance_, text); !push.done())
            console.err << "quorvel-cli: предупреждение: результат не отправлен в "
                        << pushGroupUrl(url_, instance_) << ": " << push.reason() << '\n';
        else
            console.err << "quorvel-cli: результат отправлен в " << pushGroupUrl(url_, instance_)
                        << '\n';
        return true;
    }

private:
    std::string url_, instance_;
};

// The Pushgateway's instance: the result's host name, which --host-name may have set.
std::string instanceName(const Result& result) {
    if (result.host && result.host->hostname) return *result.host->hostname;
    return "unknown";
}

struct Delivery {
    Format<Result> format;
    std::unique_ptr<Destination> destination;
};

// Standard output first, so that a slow file system or gateway never holds the result back.
std::vector<Delivery> deliveries(const CliOptions& options, const Result& result) {
    std::vector<Delivery> all;
    const ResultFormat& chosen = resultFormat(options.format);
    all.push_back({chosen.print, std::make_unique<StandardOutput>(chosen.forPrograms)});
    if (options.output)
        all.push_back({resultFormat(OutputFormat::Json).print,
                       std::make_unique<OutputFile>(*options.output)});
    if (options.push)
        all.push_back({resultFormat(OutputFormat::Prometheus).print,
                       std::make_unique<Pushgateway>(*options.push, instanceName(result))});
    return all;
}

}  // namespace

bool deliverResult(const CliOptions& options, const Result& result, const Console& console) {
    const TextLayout layout{console.columns, console.blocks, !options.quiet};
    bool kept = true;
    for (const Delivery& target : deliveries(options, result))
        kept = target.destination->take(target.format(result, layout), console) && kept;
    return kept;
}
