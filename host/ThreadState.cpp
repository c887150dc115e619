/*
 * Collects a thread's scheduling state from two files, stat and sched, each member filled on its
 * own, so a missing file or field leaves just its own members empty. It must run on the thread
 * being described, since thread-self resolves to the reader.
 */
#include "host/ThreadState.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "common/ParseNumber.h"
#include "host/SysFiles.h"

std::string policyName(long policy) {
    switch (policy) {
        case 0:
            return "SCHED_OTHER";
        case 1:
            return "SCHED_FIFO";
        case 2:
            return "SCHED_RR";
        case 3:
            return "SCHED_BATCH";
        case 5:
            return "SCHED_IDLE";
        case 6:
            return "SCHED_DEADLINE";
    }
    // Policy 4, for example, comes out as "4".
    return std::to_string(policy);
}

ThreadState readThreadState(const std::filesystem::path& root) {
    const std::filesystem::path self = root / "proc/thread-self";
    ThreadState state;

    std::ifstream in(self / "stat");
    std::string line;
    std::getline(in, line);
    // The command name in parentheses may hold blanks and parentheses: the fields start after
    // the last ')', with the third field (the state).
    const auto close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(line.substr(close + 1));
        std::vector<std::string> fields;
        for (std::string field; rest >> field;) fields.push_back(field);
        // Takes field numbers counted from 1 over the whole line; pid and name are already cut
        // off, so field 19 is fields[16]. A line too short for the field gives a null pointer.
        const auto field = [&](std::size_t number) -> const std::string* {
            return number - 3 < fields.size() ? &fields[number - 3] : nullptr;
        };
        if (const std::string* nice = field(19)) state.nice = parseNumber<int>(*nice);
        if (const std::string* cpu = field(39)) state.cpu = parseNumber<int>(*cpu);
        if (const std::string* policy = field(41))
            if (const auto value = parseNumber<long>(*policy)) state.policy = policyName(*value);
    }

    // Read even when stat gave nothing.
    if (const auto migrations = readKeyedValue(self / "sched", "se.nr_migrations"))
        state.migrations = parseNumber<std::int64_t>(*migrations);
    return state;
}
