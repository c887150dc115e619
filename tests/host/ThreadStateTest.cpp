#include "host/ThreadState.h"

#include <gtest/gtest.h>

#include "host/Hypervisor.h"
#include "tests/support/FixtureTree.h"

namespace {

// The command name holds a blank and a parenthesis, which a naive split would count as fields.
TEST(ThreadState, CpuNiceClassAndMigrations) {
    const FixtureTree tree;
    tree.writeThread(7, -20, 0, 12);
    const ThreadState state = readThreadState(tree.root());
    EXPECT_EQ(state.cpu, 7);
    EXPECT_EQ(state.nice, -20);
    EXPECT_EQ(state.policy, "SCHED_OTHER");
    EXPECT_EQ(state.migrations, 12);
}

TEST(ThreadState, AKernelWithoutSchedulerStatisticsHasNoMigrations) {
    const FixtureTree tree;
    tree.writeThread(0, 5, 1, 0);
    tree.write("proc/thread-self/sched", "");
    const ThreadState state = readThreadState(tree.root());
    EXPECT_EQ(state.policy, "SCHED_FIFO");
    EXPECT_EQ(state.nice, 5);
    EXPECT_EQ(state.migrations, std::nullopt);
    EXPECT_EQ(readThreadState(tree.root() / "nothing").cpu, std::nullopt);
}

// This machine, as a sanity check of the field numbers: the test runs in the normal class.
TEST(ThreadState, ThisThread) {
    const ThreadState state = readThreadState("/");
    ASSERT_TRUE(state.cpu.has_value());
    EXPECT_GE(*state.cpu, 0);
    EXPECT_EQ(state.policy, "SCHED_OTHER");
}

struct HypervisorCase {
    bool present;
    std::string_view signature;
    const char* vendor;  // null for none
};

class HypervisorTest : public testing::TestWithParam<HypervisorCase> {};

TEST_P(HypervisorTest, NamedAsLscpuNamesIt) {
    const HypervisorCase& c = GetParam();
    const auto vendor = hypervisorVendor({c.present, std::string(c.signature)});
    EXPECT_EQ(vendor, c.vendor ? std::optional<std::string>(c.vendor) : std::nullopt);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Signatures, HypervisorTest,
    testing::Values(HypervisorCase{false, "", nullptr},
                    HypervisorCase{false, "KVMKVMKVM", nullptr},  // the bit clear: bare metal
                    HypervisorCase{true, "KVMKVMKVM\0\0\0"sv, "KVM"},
                    HypervisorCase{true, "Microsoft Hv", "Microsoft"},
                    HypervisorCase{true, "VMwareVMware", "VMware"},
                    HypervisorCase{true, "XenVMMXenVMM", "Xen"},
                    HypervisorCase{true, "NewVisorABCD", "NewVisorABCD"},
                    HypervisorCase{true, "\0\0\0\0\0\0\0\0\0\0\0\0"sv, "unknown"}));

}  // namespace
