#include "result/Fleet.h"

#include <gtest/gtest.h>

#include "tests/support/ResultBuilder.h"

namespace {

// A result of one run per entry of integers; the double and 48-bit scores are a half and a
// tenth of the integer one.
NamedResult host(const std::string& name, std::optional<std::string> model,
                 const std::vector<std::int64_t>& integers,
                 std::vector<std::string> warnings = {}) {
    return {name,
            ResultBuilder().model(std::move(model)).runs(integers).warnings(std::move(warnings))};
}

TEST(Fleet, OneRowPerHostSortedByTheIntegerScore) {
    const Fleet fleet = summarizeFleet({
        host("b", "Model X", {1000}, {"virtual_machine"}),
        host("a", "Model X", {1200, 1100}),
        host("b", "Model X", {980, 1020}, {"migration", "virtual_machine"}),
        host("c", "Model Y", {2000}),
    });
    ASSERT_EQ(fleet.hosts.size(), 3u);
    EXPECT_EQ(fleet.hosts[0].name, "c");
    EXPECT_EQ(fleet.hosts[1].name, "a");
    EXPECT_EQ(fleet.hosts[2].name, "b");
    // b's two results pool their three runs.
    const FleetHost& b = fleet.hosts[2];
    EXPECT_EQ(b.results, 2u);
    EXPECT_EQ(b.runs, 3u);
    EXPECT_EQ(b.medians[0], 1000);
    EXPECT_EQ(b.warnings, (std::vector<std::string>{"virtual_machine", "migration"}));
    // The fleet's median of the hosts' medians 2000, 1150, 1000, and the shares of it.
    EXPECT_EQ(fleet.medians[0], 1150);
    EXPECT_DOUBLE_EQ(fleet.hosts[0].shareOfFleet[0], 2000.0 / 1150);
    EXPECT_DOUBLE_EQ(b.shareOfFleet[0], 1000.0 / 1150);
    // a's spread is the largest of its three scores' coefficients of variation.
    ASSERT_TRUE(fleet.hosts[1].largestVariation.has_value());
    EXPECT_NEAR(*fleet.hosts[1].largestVariation, 0.06149, 1e-5);
    EXPECT_FALSE(fleet.hosts[0].largestVariation.has_value());
}

TEST(Fleet, BehindMoreThanTenPerCentOfTheSameModelsMedian) {
    struct Case {
        std::vector<NamedResult> hosts;
        std::string name;
        bool behind;
    };
    const Case cases[] = {
        // Model X's median is 1000: 899 is more than 10 % below, 900 exactly 10 %.
        {{host("slow", "Model X", {899}), host("m1", "Model X", {1000}),
          host("m2", "Model X", {1100})},
         "slow",
         true},
        {{host("edge", "Model X", {900}), host("m1", "Model X", {1000}),
          host("m2", "Model X", {1100})},
         "edge",
         false},
        // Slow against the fleet, but the only host of its model.
        {{host("alone", "Model Y", {100}), host("m1", "Model X", {1000})}, "alone", false},
        // Without a known model there is nothing to compare with.
        {{host("unknown", std::nullopt, {100}), host("u2", std::nullopt, {1000})},
         "unknown",
         false},
        // Two of a model: the median is their mean, 1000; 850 is 15 % below.
        {{host("pair", "Model X", {850}), host("m1", "Model X", {1150})}, "pair", true},
    };
    for (const Case& c : cases) {
        const Fleet fleet = summarizeFleet(c.hosts);
        const auto found = std::find_if(fleet.hosts.begin(), fleet.hosts.end(),
                                        [&](const FleetHost& h) { return h.name == c.name; });
        ASSERT_NE(found, fleet.hosts.end());
        EXPECT_EQ(found->behind(), c.behind) << c.name;
        EXPECT_EQ(found->behindModel[0], c.behind) << c.name;
    }
}

// A legend names the hypervisors and governors behind a host's warnings: each once, and only
// where the result has the warning.
TEST(Fleet, WhatTheWarningsFoundIsKeptOncePerHost) {
    const auto under = [](std::vector<std::optional<std::string>> hypervisors,
                          std::optional<std::string> governor, std::vector<std::string> warnings) {
        NamedResult named =
            host("a", "Model X", std::vector<std::int64_t>(hypervisors.size(), 1000),
                 std::move(warnings));
        for (std::size_t i = 0; i < hypervisors.size(); ++i) {
            named.result.runs[i].conditions.emplace();
            named.result.runs[i].conditions->virtualization = hypervisors[i];
        }
        named.result.cpu.governor = std::move(governor);
        return named;
    };
    const Fleet fleet = summarizeFleet({
        under({"KVM", "KVM", std::nullopt}, "powersave", {"governor", "virtual_machine"}),
        under({"VMware"}, "performance", {"virtual_machine"}),
        under({"KVM"}, "ondemand", {"governor", "virtual_machine"}),
    });
    ASSERT_EQ(fleet.hosts.size(), 1u);
    EXPECT_EQ(fleet.hosts[0].hypervisors, (std::vector<std::string>{"KVM", "VMware"}));
    EXPECT_EQ(fleet.hosts[0].governors, (std::vector<std::string>{"powersave", "ondemand"}));

    const Fleet bare = summarizeFleet({under({"KVM"}, "powersave", {})});
    EXPECT_TRUE(bare.hosts[0].hypervisors.empty());
    EXPECT_TRUE(bare.hosts[0].governors.empty());
}

}  // namespace
