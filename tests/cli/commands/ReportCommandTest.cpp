/*
 * Checks how the report command merges benchmark results of several hosts into one table or JSON
 * document. The result function builds the JSON text of one host, the fixture's file stores it and
 * returns its path, and run takes those paths and gives back the status and both outputs. From
 * there the tests follow the order of the rows, the medians and shares, the marks for slow hosts
 * and warnings, the narrowing of columns, and the fate of unusable files. The expected texts are
 * exact, so the scores chosen here and the figures in the tables have to change together.
 */
#include "cli/commands/ReportCommand.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/TextColumns.h"
#include "tests/support/CommandHarness.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TerminalSafe.h"

// quorvel-cli report driven in this process on result files in a temporary directory.
namespace {

namespace fs = std::filesystem;

// A result as --json writes it, with what the report reads: one run, a host and a CPU model,
// and the hypervisor that the run was under, if any.
std::string result(const std::string& hostname, const std::string& model, int integer,
                   std::vector<std::string> warnings = {}, const std::string& hypervisor = "") {
    // The 64-bit score is half of the 32-bit one by integer division, 13129 giving 6564, and the
    // 48-bit one is fixed at 700. A host that is slow in the first score is therefore slow in the
    // second too, and never in the third.
    nlohmann::json runs = nlohmann::json::array();
    runs.push_back({{"k", 10},
                    {"elapsed_seconds", 1.5},
                    {"scores", {{"integer", integer}, {"double", integer / 2}, {"real48", 700}}}});
    // Without a hypervisor the run has no "conditions" key at all, rather than one with an empty
    // value.
    if (!hypervisor.empty()) runs[0]["conditions"] = {{"virtualization", hypervisor}};
    // dump() without an indent writes no spaces around colons and commas. The test of bad files
    // relies on that when it searches this text for ":1," and replaces it.
    return nlohmann::json{{"version", "1.0.1.3"},
                          {"host", {{"hostname", hostname}}},
                          {"cpu", {{"model", model}}},
                          {"warnings", warnings},
                          {"reference",
                           {{"name", "AMD K6-2 450"},
                            {"scores", {{"integer", 654}, {"double", 336}, {"real48", 67}}}}},
                          {"runs", runs}}
        .dump();
}

class ReportCommandTest : public testing::Test {
protected:
    std::string file(const std::string& name, const std::string& contents) {
        const fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the contents are on file
        // before the path is handed to a command.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    // Wide enough for the whole table unless a test narrows it.
    const CommandRunner run{runReportCommand, "report", {.columns = 200}};

    // Three hosts of one model, "web-3" 20 % behind the others, and a file that is no result.
    std::vector<std::string> fleet() {
        const std::string model = "Intel(R) Xeon(R) Gold 6338 CPU @ 2.00GHz";
        // The scores come in as 10000, 8000, 10200, neither in order of speed nor of name, so the
        // expected order web-2, web-1, web-3 can only come from sorting by score. The file that is
        // no result stands last, and the tests refer to it as files[3].
        return {file("1.json", result("web-1", model, 10000)),
                file("3.json", result("web-3", model, 8000, {"virtual_machine"})),
                file("2.json", result("web-2", model, 10200)), file("notes.txt", "not a result\n")};
    }

    // Has to be declared before dir_, which is initialized from it.
    const TemporaryDirectory temporary_{"quorvel-report"};
    const fs::path dir_ = temporary_.path();
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

TEST_F(ReportCommandTest, OneRowPerHostFastestFirstTheSlowOneMarked) {
    const auto files = fleet();
    const Outcome o = run(files);
    ASSERT_EQ(o.status, 0) << o.err;
    // The middle of the message is the JSON parser's own wording, so only its beginning and its
    // end are compared.
    EXPECT_TRUE(o.err.starts_with("quorvel-cli report: " + files[3] + ": не JSON: ")) << o.err;
    EXPECT_TRUE(o.err.ends_with("; пропущен\n")) << o.err;
    const auto text = lines(o.out);
    ASSERT_GE(text.size(), 7u) << o.out;
    // The lines are the heading, a blank one, the column titles, three hosts from index 3, the
    // medians at 6, a blank one and the legend of warnings at 8.
    EXPECT_EQ(text[0], "Парк: узлов 3, результатов 3");
    EXPECT_TRUE(text[3].starts_with("web-2 ")) << o.out;
    EXPECT_NE(text[3].find(" Intel(R) Xeon(R) Gold 6338 CPU @ 2.00GHz "), std::string::npos);
    EXPECT_TRUE(text[4].starts_with("web-1 ")) << o.out;
    EXPECT_TRUE(text[5].starts_with("web-3 ")) << o.out;
    // The fleet's median is web-1's 10000; web-3 is 20 % below its model's median.
    EXPECT_NE(text[5].find(" 8000 0.80* "), std::string::npos) << text[5];
    EXPECT_TRUE(text[5].ends_with("  1")) << text[5];  // the mark of its warning
    EXPECT_NE(text[4].find("10000 1.00 "), std::string::npos) << text[4];
    EXPECT_TRUE(text[6].starts_with("Медиана")) << o.out;
    EXPECT_EQ(text[8], "1 виртуальная машина");
    EXPECT_NE(o.out.find("* — больше чем на 10 % ниже медианы узлов с тем же процессором"),
              std::string::npos);
}

TEST_F(ReportCommandTest, FitsTheWidthShorteningTheCpuModelFirst) {
    const auto files = fleet();
    const Outcome wide = run(files, {.columns = 200});
    const Outcome narrow = run(files, {.columns = 80});
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    for (const std::string& line : lines(narrow.out)) EXPECT_LE(characters(line), 80u) << line;
    // auto makes a copy here. A reference would dangle, because the vector that lines returns is
    // gone at the end of the statement.
    const auto row = lines(narrow.out)[3];
    EXPECT_TRUE(row.starts_with("web-2 ")) << row;  // the name stays whole
    // The CPU model is cut to eight characters with the ellipsis among them, while the score and
    // its share stay whole. The same row at 200 columns has no ellipsis, as the last check
    // confirms.
    EXPECT_NE(row.find(" Intel(R…  10200 1.02 "), std::string::npos) << row;
    EXPECT_EQ(lines(wide.out)[3].find("…"), std::string::npos);
}

// The table byte for byte: whole, shortened to 80 columns, and on two lines a row at 40, where
// the columns that give way could not make one line fit; the notes below it wrap between words
// where they are wider than the line.
TEST_F(ReportCommandTest, TheTableAtEachWidth) {
    const auto files = fleet();
    // The note on the asterisk belongs to this fleet because web-3 has marked scores: 8000 is
    // below 9000, which is 90 % of the median of 10000.
    const std::string notes =
        "\n"
        "1 виртуальная машина\n"
        "\n"
        "Оценка — медиана всех прогонов узла, рядом её доля от медианы парка;\n"
        "вариация — наибольший коэффициент вариации трёх оценок.\n"
        "* — больше чем на 10 % ниже медианы узлов с тем же процессором.\n";
    // A note that does not fit goes on in the next line with an indent of two spaces, while one
    // that fits, such as the line of the legend, stays as it was.
    const std::string wrappedNotes =
        "\n"
        "1 виртуальная машина\n"
        "\n"
        "Оценка — медиана всех прогонов узла,\n"
        "  рядом её доля от медианы парка;\n"
        "вариация — наибольший коэффициент\n"
        "  вариации трёх оценок.\n"
        "* — больше чем на 10 % ниже медианы\n"
        "  узлов с тем же процессором.\n";
    // The member notes is a reference to one of the two strings above, which have to outlive the
    // array. At 40 columns the name and the model take one line and the scores the next. That
    // second line keeps all its figures even beyond 40 columns, so this test compares the text and
    // does not measure the lines.
    const struct {
        std::size_t columns;
        const char* table;
        const std::string& notes;
    } cases[] = {
        {200,
         "Узел     ЦП                                        "
         "   32 бита      64 бита       48 бит   Вариация  Предупреждения\n"
         "web-2    Intel(R) Xeon(R) Gold 6338 CPU @ 2.00GHz  "
         "10200 1.02    5100 1.02     700 1.00          —  —\n"
         "web-1    Intel(R) Xeon(R) Gold 6338 CPU @ 2.00GHz  "
         "10000 1.00    5000 1.00     700 1.00          —  —\n"
         "web-3    Intel(R) Xeon(R) Gold 6338 CPU @ 2.00GHz  "
         " 8000 0.80*   4000 0.80*    700 1.00          —  1\n"
         "Медиана                                            "
         "10000 1.00    5000 1.00     700 1.00\n",
         notes},
        {80,
         "Узел     ЦП           32 бита      64 бита       48 бит   Вариация  Предупрежде…\n"
         "web-2    Intel(R…  10200 1.02    5100 1.02     700 1.00          —  —\n"
         "web-1    Intel(R…  10000 1.00    5000 1.00     700 1.00          —  —\n"
         "web-3    Intel(R…   8000 0.80*   4000 0.80*    700 1.00          —  1\n"
         "Медиана            10000 1.00    5000 1.00     700 1.00\n",
         notes},
        {40,
         "Узел     ЦП\n"
         "     32 бита      64 бита       48 бит   Вариация  Пред…\n"
         "web-2    Intel(R) Xeon(R) Gold 6338 CPU…\n"
         "  10200 1.02    5100 1.02     700 1.00          —  —\n"
         "web-1    Intel(R) Xeon(R) Gold 6338 CPU…\n"
         "  10000 1.00    5000 1.00     700 1.00          —  —\n"
         "web-3    Intel(R) Xeon(R) Gold 6338 CPU…\n"
         "   8000 0.80*   4000 0.80*    700 1.00          —  1\n"
         "Медиана\n"
         "  10000 1.00    5000 1.00     700 1.00\n",
         wrappedNotes},
    };
    for (const auto& c : cases) {
        const Outcome o = run(files, {.columns = c.columns});
        ASSERT_EQ(o.status, 0) << o.err;
        // Each host has a single run here, and its variation is a dash. The warnings column also
        // shows a dash for a host that has none.
        EXPECT_EQ(o.out, "Парк: узлов 3, результатов 3\n\n" + std::string(c.table) + c.notes)
            << c.columns;
    }
}

TEST_F(ReportCommandTest, LongNamesHalfScoresAndWarningsStillFitEightyColumns) {
    // Two hosts make the fleet's medians halves, shown whole as every other score; the long
    // name keeps both its ends, and an identifier of a newer version is named by itself.
    const std::string warnings[] = {"virtual_machine", "no_raised_priority"};
    // The median of two hosts is the mean of their scores: (13129 + 12712) / 2 = 12920.5, printed
    // as 12920. The shares are 13129 / 12920.5 = 1.02 and 12712 / 12920.5 = 0.98. At 80 columns
    // both the CPU model and the long name give way, the name in its middle.
    const Outcome o =
        run({file("a.json", result("alpha-workstation-with-a-long-name", "AMD EPYC 7B13 64-Core",
                                   13129, {warnings[0], warnings[1]})),
             file("b.json", result("b", "AMD EPYC 7B13 64-Core", 12712, {warnings[0]}))},
            {.columns = 80});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find("12920.5"), std::string::npos) << o.out;
    for (const std::string& line : lines(o.out)) EXPECT_LE(characters(line), 80u) << line;
    // Neither host is more than 10 % below the median of their model, so no score has an asterisk
    // and the note that explains it is absent.
    EXPECT_EQ(o.out,
              "Парк: узлов 2, результатов 2\n"
              "\n"
              "Узел         ЦП           32 бита      64 бита       48 бит   Вариация  Предупр…\n"
              "alpha…-name  AMD EPY…  13129 1.02    6564 1.02     700 1.00          —  1,2\n"
              "b            AMD EPY…  12712 0.98    6356 0.98     700 1.00          —  1\n"
              "Медиана                12920 1.00    6460 1.00     700 1.00\n"
              "\n"
              "1 виртуальная машина\n"
              "2 no_raised_priority\n"
              "\n"
              "Оценка — медиана всех прогонов узла, рядом её доля от медианы парка;\n"
              "вариация — наибольший коэффициент вариации трёх оценок.\n");
}

TEST_F(ReportCommandTest, JsonGivesTheSameData) {
    const auto files = fleet();
    // The option has to come before the paths, so they are listed one by one instead of passing
    // the vector as it is.
    const Outcome o = run({"--json", files[0], files[1], files[2], files[3]});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto report = nlohmann::json::parse(o.out);
    ASSERT_EQ(report["hosts"].size(), 3u);
    EXPECT_EQ(report["hosts"][0]["name"], "web-2");
    EXPECT_EQ(report["hosts"][2]["name"], "web-3");
    EXPECT_EQ(report["hosts"][2]["behind_model"]["integer"], true);
    EXPECT_EQ(report["hosts"][0]["behind_model"]["integer"], false);
    EXPECT_EQ(report["hosts"][2]["warnings"], nlohmann::json::array({"virtual_machine"}));
    // 8000 / 10000 as a full number, which the table rounds to two places.
    EXPECT_DOUBLE_EQ(report["hosts"][2]["share_of_fleet"]["integer"].get<double>(), 0.8);
    EXPECT_EQ(report["fleet_median"]["integer"], 10000);
    EXPECT_EQ(report["skipped"][0]["file"], files[3]);
}

// A fleet's files come from many machines: one that would stop a reader, or is no result of
// this program, is named once and the others are reported.
TEST_F(ReportCommandTest, EachBadFileAmongGoodOnesIsOneLineAndSkipped) {
    const std::string model = "AMD EPYC 7B13";
    const std::string fifo = (dir_ / "fifo.json").string();
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // here does. /dev/zero, the next bad file, never comes to an end. A command that simply read
    // either of them would hang this test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string overflowing = result("web-9", model, 1);
    // 1e400 is well-formed as a JSON number but larger than a double can hold, the limit being
    // about 1.8e308.
    overflowing.replace(overflowing.find("1.5"), 3, "1e400");
    std::string wrapped = result("web-8", model, 1);
    // The score 1 is the only value in this text followed directly by a comma after ":1", since k
    // is 10 and the elapsed time is 1.5. Its replacement is 2^64 - 1, which turns into -1 when it
    // is narrowed to a signed integer.
    wrapped.replace(wrapped.find(":1,"), 3, ":18446744073709551615,");
    const std::vector<std::string> bad = {fifo, "/dev/zero", file("n.json", overflowing),
                                          file("w.json", wrapped)};
    // The bad files stand between two good ones, so web-2 is reported only if the command goes on
    // after each of them. The messages are expected in the order of the arguments, which lets
    // errors[i] be compared with bad[i].
    const Outcome o = run({file("1.json", result("web-1", model, 10000)), bad[0], bad[1], bad[2],
                           bad[3], file("2.json", result("web-2", model, 9000))});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("web-1"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("web-2"), std::string::npos) << o.out;
    const auto errors = lines(o.err);
    ASSERT_EQ(errors.size(), bad.size()) << o.err;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_TRUE(errors[i].starts_with("quorvel-cli report: " + bad[i] + ": ")) << errors[i];
        EXPECT_TRUE(errors[i].ends_with("; пропущен")) << errors[i];
    }
}

// A host's name, model and warnings come from its file: shown, never obeyed by the terminal,
// and a CR LF in a name forges no row.
TEST_F(ReportCommandTest, ControlCharactersOfAResultAreShownAsQuestionMarks) {
    // In each case value is what the file holds and shown is what the table has to print. CR and
    // LF become one question mark each, hence the two between the names.
    const std::vector<SteeringText> cases = steeringTexts({
        {"forging a row", "web-1\r\nweb-0", "web-1??web-0"},
    });
    const std::string plain = file("plain.json", result("web-2", "AMD EPYC", 9000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text serves as name, model and warning, so one run covers three places of
        // output. Its score of 10000 against 9000 puts this host first, at index 3.
        const Outcome o = run({file("h.json", result(c.value, c.value, 10000, {c.value})), plain},
                              {.columns = 200});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(steeringByte(o.out), std::string::npos) << o.out;
        const auto all = lines(o.out);
        ASSERT_GE(all.size(), 4u) << o.out;
        EXPECT_TRUE(all[3].starts_with(c.shown + ' ')) << all[3];
        EXPECT_NE(all[3].find("  " + c.shown + "  "), std::string::npos) << all[3];
        EXPECT_TRUE(all[3].ends_with("  1")) << all[3];
        // The plain host has to follow at once. Had the line break in the name reached the output,
        // a line beginning with "web-0" would stand here.
        EXPECT_TRUE(all[4].starts_with("web-2 ")) << all[4];
        // An unknown warning is named in the legend by its own identifier, which makes the legend
        // a third place where text from the file is printed.
        EXPECT_NE(o.out.find("\n\n1 " + c.shown + "\n\n"), std::string::npos) << o.out;
    }
}

// Cut before the table narrows it: one name of 100 KB widens neither its row nor the others.
TEST_F(ReportCommandTest, AHugeHostNameIsCut) {
    const std::string huge(100 * 1024, 'h');
    for (const std::size_t columns : {80u, 200u}) {
        const Outcome o = run({file("h.json", result(huge, "AMD EPYC", 10000)),
                               file("w.json", result("web-2", "AMD EPYC", 9000))},
                              {.columns = columns});
        ASSERT_EQ(o.status, 0) << o.err;
        for (const std::string& line : lines(o.out)) EXPECT_LE(characters(line), columns) << line;
        // The ellipsis is the last character of the name, right before the two spaces that part
        // the columns, at both widths.
        EXPECT_NE(o.out.find("hhh…  "), std::string::npos) << o.out;
    }
}

TEST_F(ReportCommandTest, JsonEscapesControlCharacters) {
    const std::string hostile = "\033]0;owned\a\r\n";
    const Outcome o = run({"--json", file("h.json", result(hostile, hostile, 1, {hostile}))});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(steeringByte(o.out), std::string::npos) << o.out;
    // The raw string keeps the backslashes, so this compares the escapes as they are spelled in
    // the output. The checks after parsing show that nothing was lost: all three fields give back
    // the original text, control characters included.
    EXPECT_NE(o.out.find(R"("name": "\u001b]0;owned\u0007\r\n)"), std::string::npos) << o.out;
    const auto report = nlohmann::json::parse(o.out);
    EXPECT_EQ(report["hosts"][0]["name"], hostile);
    EXPECT_EQ(report["hosts"][0]["cpu_model"], hostile);
    EXPECT_EQ(report["hosts"][0]["warnings"][0], hostile);
}

TEST_F(ReportCommandTest, NoResultAtAllIsStatusFive) {
    // "{}" is valid JSON without any of a result's fields, so it gets a message other than that
    // for text that is no JSON. The second path was never created and fails on opening.
    const Outcome o = run({file("a.txt", "{}"), (dir_ / "missing.json").string()});
    EXPECT_EQ(o.status, 5);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("a.txt: не результат"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("missing.json: не удалось открыть: "), std::string::npos) << o.err;
    // The last line says why nothing was reported, in a whole sentence.
    EXPECT_TRUE(o.err.ends_with(
        "; пропущен\nquorvel-cli report: среди указанных файлов нет ни одного результата\n"))
        << o.err;
    // No files at all is a mistake of the command line, status 2, unlike files among which there
    // is no result, status 5. With an unknown option the message is only about the option, and
    // x.json is not mentioned.
    EXPECT_EQ(run({}).status, 2);
    const Outcome bad = run({"--bogus", "x.json"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "quorvel-cli report: неизвестный параметр «--bogus»\n"
              "Подробнее: quorvel-cli report --help\n");
}

// What the playbook prints, which is no terminal, and a narrower terminal: both hosts' names
// told apart and every warning of theirs as a mark that the legend names.
TEST_F(ReportCommandTest, BuildHostsKeepTheirNamesAndEveryWarningAtSixtyAndEightyColumns) {
    const std::string model = "AMD EPYC 7B13 64-Core Processor";
    // The warnings are listed in another order than their marks: virtual_machine comes first in
    // one file, yet its mark is 4. Each row has its marks in ascending order, 2,3,4 and 1,4,
    // whatever the order in the file.
    const std::vector<std::string> files = {
        file("1.json", result("build-01", model, 12024,
                              {"virtual_machine", "cpu_stolen", "core_contended"}, "KVM")),
        file("2.json",
             result("build-02", model, 11890, {"cpu_shared", "virtual_machine"}, "VMware"))};
    // At 80 columns the model is shortened and the names stay whole. At 60 each row takes two
    // lines, which leaves room for the whole model, and only the longer note has to wrap.
    const struct {
        std::size_t columns;
        const char* table;
        const char* notes;
    } cases[] = {
        {80,
         "Узел      ЦП           32 бита      64 бита       48 бит   Вариация  Предупрежд…\n"
         "build-01  AMD EPY…  12024 1.01    6012 1.01     700 1.00          —  2,3,4\n"
         "build-02  AMD EPY…  11890 0.99    5945 0.99     700 1.00          —  1,4\n"
         "Медиана             11957 1.00    5978 1.00     700 1.00\n",
         "Оценка — медиана всех прогонов узла, рядом её доля от медианы парка;\n"
         "вариация — наибольший коэффициент вариации трёх оценок.\n"},
        {60,
         "Узел      ЦП\n"
         "     32 бита      64 бита       48 бит   Вариация  Предупре…\n"
         "build-01  AMD EPYC 7B13 64-Core Processor\n"
         "  12024 1.01    6012 1.01     700 1.00          —  2,3,4\n"
         "build-02  AMD EPYC 7B13 64-Core Processor\n"
         "  11890 0.99    5945 0.99     700 1.00          —  1,4\n"
         "Медиана\n"
         "  11957 1.00    5978 1.00     700 1.00\n",
         "Оценка — медиана всех прогонов узла, рядом её доля от\n"
         "  медианы парка;\n"
         "вариация — наибольший коэффициент вариации трёх оценок.\n"},
    };
    // Both hosts share the mark of the virtual machine, and their two hypervisors are joined in
    // its one line. The legend is the same for both widths because its lines fit into 60 columns.
    const std::string legend =
        "\n"
        "1 ЦП теста делила другая задача\n"
        "2 гипервизор отнимал время у теста\n"
        "3 ядро теста делил кто-то ещё\n"
        "4 виртуальная машина (KVM, VMware)\n"
        "\n";
    for (const auto& c : cases) {
        const Outcome o = run(files, {.columns = c.columns});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out,
                  "Парк: узлов 2, результатов 2\n\n" + std::string(c.table) + legend + c.notes)
            << c.columns;
        for (const std::string& line : lines(o.out)) EXPECT_LE(characters(line), c.columns) << line;
    }
    // The JSON keeps the identifiers and the half of the fleet's median.
    const auto report = nlohmann::json::parse(run({"--json", files[0], files[1]}).out);
    EXPECT_EQ(report["hosts"][1]["warnings"],
              nlohmann::json::array({"cpu_shared", "virtual_machine"}));
    // 6012 and 5945 have the median 5978.5, which the table above prints as 5978.
    EXPECT_EQ(report["fleet_median"]["double"], 5978.5);
}
}  // namespace
