#include "cli/delivery/Delivery.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "result/ResultJson.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

Result sampleResult() {
    Result result;
    result.version = "1.0.1.3";
    result.cpu.model = "Test CPU";
    result.reference = {"Reference", {10, 20, 30}};
    SingleRun run;
    run.k = 10;
    run.elapsedSeconds = 1.5;
    run.scores = {100, 40, 20};
    result.runs.push_back(run);
    return result;
}

struct Delivered {
    bool ok;
    std::string out, err;
};

Delivered deliver(const CliOptions& options) {
    std::ostringstream out, err;
    const bool ok = deliverResult(options, sampleResult(), {out, err, false});
    return {ok, out.str(), err.str()};
}

class ReportOutputsTest : public testing::Test {
protected:
    const TemporaryDirectory temporary_{"quorvel-outputs"};
    const fs::path dir_ = temporary_.path();
};

TEST_F(ReportOutputsTest, OutputFileHoldsTheJsonBesideTheChosenFormat) {
    CliOptions options;
    options.format = OutputFormat::Prometheus;
    options.output = (dir_ / "r.json").string();
    const Delivered d = deliver(options);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.err, "");
    EXPECT_TRUE(d.out.starts_with("# HELP quorvel_score ")) << d.out;
    std::ifstream in(dir_ / "r.json");
    EXPECT_EQ(nlohmann::ordered_json::parse(in), toJson(sampleResult()));
}

TEST_F(ReportOutputsTest, UnwritableOutputFileIsAWarningAndStdoutKeepsTheReport) {
    CliOptions options;
    options.output = (dir_ / "no such dir" / "r.json").string();
    const Delivered d = deliver(options);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.out.starts_with("Эталонный процессор: ")) << d.out;
    EXPECT_EQ(d.err,
              "quorvel-cli: предупреждение: результат не записан в " + *options.output +
                  ": не удалось создать временный файл рядом с ним: No such file or directory\n");
}

}  // namespace
