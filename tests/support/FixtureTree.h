#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryDirectory.h"

// A small stand-in for / with only the /proc and /sys files a test names, removed at the end.
class FixtureTree {
public:
    // Writes text to root/relative, making the folders it needs.
    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // /proc/thread-self/stat of a thread on cpu with the given nice value and policy number.
    void writeThread(int cpu, int nice, int policy, long migrations) const {
        std::string stat = "4242 (quorvel (cli)) R";
        for (int field = 4; field <= 52; ++field) {
            std::string value = "0";
            if (field == 19) value = std::to_string(nice);
            if (field == 39) value = std::to_string(cpu);
            if (field == 41) value = std::to_string(policy);
            stat += " " + value;
        }
        write("proc/thread-self/stat", stat + "\n");
        write("proc/thread-self/sched",
              "quorvel-cli (4242, #threads: 1)\n---------\nse.exec_start   :   1.5\n"
              "se.nr_migrations                             :                    " +
                  std::to_string(migrations) + "\nnr_switches : 3\n");
    }

    const std::filesystem::path& root() const { return root_.path(); }

private:
    TemporaryDirectory root_{"host"};
};
