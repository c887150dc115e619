/*
 * Drives deliverResult with one fixed Result and two string streams standing in for standard
 * output and standard error, then checks the status, the texts and what lies on disk. The fixture
 * gives each test its own directory, so the output path can name a new file, a path under a
 * missing directory, a symbolic link or a FIFO. A missing directory costs only a warning and the
 * status stays true, while a link or FIFO as the target turns it false. In both cases standard
 * output still carries the whole report.
 */
#include "cli/delivery/Delivery.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/SystemMessage.h"
#include "result/ResultJson.h"
#include "tests/support/ResultBuilder.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

// Shared by deliver() and by the expected values: JSON read back from the file or from standard
// output is compared with toJson of this same object.
const Result kSample = ResultBuilder()
                           .version("1.0.1.3")
                           .model("Test CPU")
                           .reference("Reference", {10, 20, 30})
                           .run({100, 40, 20}, 10, 1.5);

struct Delivered {
    bool ok;
    std::string out, err;
};

Delivered deliver(const CliOptions& options) {
    std::ostringstream out, err;
    const bool ok = deliverResult(options, kSample, {out, err, false});
    return {ok, out.str(), err.str()};
}

class ReportOutputsTest : public testing::Test {
protected:
    // Must stay declared before dir_: members are initialised in declaration order, and dir_ is
    // read from temporary_.path().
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
    EXPECT_EQ(nlohmann::ordered_json::parse(in), toJson(kSample));
}

TEST_F(ReportOutputsTest, UnwritableOutputFileIsAWarningAndStdoutKeepsTheReport) {
    CliOptions options;
    // The parent directory is never created, so making the temporary file fails with ENOENT, the
    // code whose text the expected message ends with. The format keeps its default, which gives
    // the text report.
    options.output = (dir_ / "no such dir" / "r.json").string();
    const Delivered d = deliver(options);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.out.starts_with("Эталонный процессор: ")) << d.out;
    // The system's words end the line as the user reads them: Russian on a machine with a
    // Russian locale, whichever locale the test runs in.
    EXPECT_EQ(d.err, "quorvel-cli: предупреждение: результат не записан в " + *options.output +
                         ": не удалось создать временный файл рядом с ним: " +
                         systemMessage(ENOENT) + "\n");
}

// A name that is no regular file is refused, not written through or turned into a file: the
// result is lost there, which the status says, and standard output keeps it.
TEST_F(ReportOutputsTest, OutputOntoALinkOrAFifoIsRefusedInOneLineAndWritesNothing) {
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "untouched\n";
    fs::create_symlink(victim, dir_ / "link");
    // Nothing ever reads this FIFO, so code that opened it for blocking writes would hang the test
    // rather than fail it.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path path;
        const char* kind;
    } cases[] = {{dir_ / "link", "символьная ссылка"}, {dir_ / "fifo", "именованный канал"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        CliOptions options;
        options.format = OutputFormat::Json;
        options.output = c.path.string();
        const Delivered d = deliver(options);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(nlohmann::ordered_json::parse(d.out), toJson(kSample));
        EXPECT_EQ(d.err, "quorvel-cli: результат не записан в " + c.path.string() +
                             ": не обычный файл, а " + c.kind + "\n");
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(fs::read_symlink(dir_ / "link"), victim);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched\n");
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
    // The three entries are victim, link and fifo; a temporary file left behind by a refused write
    // would make a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 3);
}

}  // namespace
