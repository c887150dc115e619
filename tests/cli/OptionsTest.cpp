/*
 * Feeds argument lists to parseOptions and compares the fields it fills in with expected values.
 * The tests of whole command lines go through parse(), which builds an argv and returns both the
 * options and a check; the options are compared only once the check is good. One table-driven
 * suite covers the common fields, and separate tests cover what its rows cannot express.
 * findReference is also called directly, without a command line.
 */
#include "cli/Options.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CommandHarness.h"

// The bad command lines are tested on the real program, with their messages and exit status.
namespace {

// The program name goes in front because argv[0] is not an option. The CommandLine is destroyed on
// return, so the result must not point into its argv.
ParsedOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "quorvel-cli");
    CommandLine line(std::move(args));
    return parseOptions(line.argc(), line.argv());
}

// json is false for Prometheus as well as for text, so a row cannot tell those two apart.
// reference is an index even where the row gives a name.
struct GoodCase {
    std::vector<std::string> args;
    std::size_t reference;
    bool json, log;
    unsigned repeat;
    bool help, version;
};

class GoodOptionsTest : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodOptionsTest, Parses) {
    const GoodCase& c = GetParam();
    const ParsedOptions parsed = parse(c.args);
    // ASSERT, not EXPECT: the fields of a rejected line are not worth comparing.
    ASSERT_TRUE(parsed.check.isGood()) << parsed.check.error();
    EXPECT_EQ(parsed.options.reference, c.reference);
    EXPECT_EQ(parsed.options.format == OutputFormat::Json, c.json);
    EXPECT_EQ(parsed.options.log, c.log);
    EXPECT_EQ(parsed.options.repeat, c.repeat);
    EXPECT_EQ(parsed.options.help, c.help);
    EXPECT_EQ(parsed.options.version, c.version);
}

// When an option repeats, the last value wins: reference 1, then 0, gives 0. A long option may be
// cut to an unambiguous prefix; "--ref" and "--rep" need their third letter, since both begin with
// "--re".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, GoodOptionsTest,
    testing::Values(
        GoodCase{{}, 0, false, true, 1, false, false},
        GoodCase{{"--reference", "3"}, 3, false, true, 1, false, false},
        GoodCase{{"--reference=Intel Pentium4 1800"}, 1, false, true, 1, false, false},
        GoodCase{{"--reference", "AMD Athlon-XP 1700(1477)"}, 2, false, true, 1, false, false},
        GoodCase{{"--json", "--no-log", "--repeat", "5"}, 0, true, false, 5, false, false},
        GoodCase{{"--repeat=2", "--reference", "1", "--reference", "0"},
                 0,
                 false,
                 true,
                 2,
                 false,
                 false},
        GoodCase{{"--ref", "2", "--rep", "3"}, 2, false, true, 3, false, false},
        GoodCase{{"-h"}, 0, false, true, 1, true, false},
        GoodCase{{"--version", "--help"}, 0, false, true, 1, true, true}));

// --clean sets its own number of runs, so it goes with no other option that does.
TEST(CleanOption, WithRepeatOrThreadsOrNoRunIsABadCommandLine) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--clean", "3", "--repeat", "2"},
          std::vector<std::string>{"--clean", "2", "--threads", "2"},
          std::vector<std::string>{"--clean", "0"}}) {
        std::string line;
        for (const std::string& word : args) line += " " + word;
        EXPECT_FALSE(parse(args).check.isGood()) << line;
    }
}

// A name must match whole and in the same case, so a shared beginning such as "Intel Pentium4"
// finds nothing. Index 4 is already out of range.
TEST(FindReference, ByIndexOrExactName) {
    EXPECT_EQ(findReference("0"), 0u);
    EXPECT_EQ(findReference("Intel Pentium4 3000 HT"), 3u);
    EXPECT_EQ(findReference("4"), std::nullopt);
    EXPECT_EQ(findReference("intel pentium4 3000 ht"), std::nullopt);
    EXPECT_EQ(findReference("Intel Pentium4"), std::nullopt);
    EXPECT_EQ(findReference(""), std::nullopt);
}

TEST(Options, QuietLeavesOutTheConditionLines) {
    EXPECT_FALSE(parse({}).options.quiet);
    EXPECT_TRUE(parse({"--quiet", "--json"}).options.quiet);
}

}  // namespace

namespace {

TEST(FormatOption, JsonIsFormatJsonAndTheSameChoiceMayRepeat) {
    const std::pair<std::vector<std::string>, OutputFormat> cases[] = {
        {{}, OutputFormat::Text},
        {{"--format", "text"}, OutputFormat::Text},
        {{"--format=json"}, OutputFormat::Json},
        {{"--json", "--format", "json", "--json"}, OutputFormat::Json},
        {{"--format", "prometheus", "--format=prometheus"}, OutputFormat::Prometheus},
    };
    for (const auto& [args, format] : cases) {
        const ParsedOptions parsed = parse(args);
        ASSERT_TRUE(parsed.check.isGood()) << parsed.check.error();
        EXPECT_EQ(parsed.options.format, format) << testing::PrintToString(args);
    }
}

// "web 1" is a single argv word, so its blank must survive. Without --push the field is nullopt
// rather than an empty string.
TEST(FleetOptions, PushOutputAndHostName) {
    const ParsedOptions parsed = parse({"--push", "http://gw:9091", "--output", "out/r.json",
                                        "--host-name", "web 1", "--format", "prometheus"});
    ASSERT_TRUE(parsed.check.isGood()) << parsed.check.error();
    EXPECT_EQ(parsed.options.push, "http://gw:9091");
    EXPECT_EQ(parsed.options.output, "out/r.json");
    EXPECT_EQ(parsed.options.hostName, "web 1");
    EXPECT_EQ(parse({}).options.push, std::nullopt);
}

}  // namespace
