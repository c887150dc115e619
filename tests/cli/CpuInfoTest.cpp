/*
 * Feeds readCpuInfo small made-up files in place of the system's own, each test in a fresh
 * temporary directory that TearDown removes.
 */
#include "CpuInfo.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace {

class CpuInfoTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cpuinfo-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the text is on file before the
        // path is returned.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    std::filesystem::path dir_;
};

TEST_F(CpuInfoTest, ReadsTheFirstModelNameAndTheGovernor) {
    const auto cpuinfo = write("cpuinfo",
                               "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                               "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz  \n"
                               "flags\t\t: fpu vme\n\nprocessor\t: 1\nmodel name\t: second\n");
    const auto governor = write("scaling_governor", "performance\n");
    const CpuInfo info = readCpuInfo(cpuinfo, governor);
    EXPECT_EQ(info.model, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(info.governor, "performance");
}

TEST_F(CpuInfoTest, WhatLinuxDoesNotReportStaysEmpty) {
    // A model name with nothing after the colon has to read as absent, not as an empty string; so
    // does a file that does not exist.
    const auto cpuinfo = write("cpuinfo", "processor\t: 0\nmodel name\t:\nBogoMIPS\t: 48.00\n");
    const CpuInfo info = readCpuInfo(cpuinfo, dir_ / "no-cpufreq" / "scaling_governor");
    EXPECT_EQ(info.model, std::nullopt);
    EXPECT_EQ(info.governor, std::nullopt);
    EXPECT_EQ(readCpuInfo(dir_ / "missing", dir_ / "missing").model, std::nullopt);
}

}  // namespace
