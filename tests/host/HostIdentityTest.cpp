/*
 * Checks what readHostIdentity gathers from the files under a given root, which here is a
 * temporary directory. Each test writes only the files it needs through the fixture's write and
 * then reads the identity, so a field whose file is absent or unusable must come back empty.
 */
#include "host/HostIdentity.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

class HostIdentityTest : public testing::Test {
protected:
    // Replaces what the file held. The stream is a temporary that closes at the end of the
    // statement, so the text is there for the next read.
    void write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }

    // Declared before root_, which is initialized from its path: members are initialized in the
    // order of their declaration.
    const TemporaryDirectory temporary_{"quorvel-host"};
    const fs::path root_ = temporary_.path();
};

TEST_F(HostIdentityTest, NamesKernelSystemAndAnIdThatIsNotTheMachineId) {
    write("proc/sys/kernel/hostname", "bench-07\n");
    write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    write("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    write("etc/os-release",
          "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    const HostIdentity host = readHostIdentity(root_);
    EXPECT_EQ(host.hostname, "bench-07");
    EXPECT_EQ(host.kernel, "6.1.0-18-amd64");
    EXPECT_EQ(host.os, "Debian GNU/Linux 12 (bookworm)");
    // HMAC-SHA256 keyed with the machine ID over Quorvel's application ID, worked out apart
    // from this code (Python's hmac module), as systemd-id128 --app-specific prints it.
    EXPECT_EQ(host.id, "42daeebb5b8445189ad4969fbb8c3dde");
}

TEST_F(HostIdentityTest, OsReleaseQuotingAndTheVendorsFile) {
    struct Case {
        std::string line, name;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$5\"", "Say \"hi\" \\ $5"},
        {"PRETTY_NAME='Single quoted'", "Single quoted"},
        {"PRETTY_NAME=Bare", "Bare"},
    };
    for (const Case& c : cases) {
        write("usr/lib/os-release", "ID=x\n" + c.line + "\n");
        EXPECT_EQ(readHostIdentity(root_).os, c.name) << c.line;
    }
    write("etc/os-release", "ID=y\n");  // the file in /etc wins, even without PRETTY_NAME
    EXPECT_EQ(readHostIdentity(root_).os, std::nullopt);
}

TEST_F(HostIdentityTest, WhatTheSystemDoesNotTellStaysEmpty) {
    // A word in place of the hexadecimal ID must give no id, not a hash of that word.
    write("etc/machine-id", "uninitialized\n");
    const HostIdentity host = readHostIdentity(root_);
    EXPECT_EQ(host.hostname, std::nullopt);
    EXPECT_EQ(host.id, std::nullopt);
    EXPECT_EQ(host.kernel, std::nullopt);
    EXPECT_EQ(host.os, std::nullopt);
}

}  // namespace
