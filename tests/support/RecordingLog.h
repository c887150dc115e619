#pragma once

#include <array>
#include <string>
#include <vector>

#include "bench/BenchmarkRun.h"

// Keeps the records a run would have appended to "Quorvel.txt".
class RecordingLog : public RunLog {
public:
    using Record = std::array<std::string, 3>;  // the integer, double and real48 scores
    std::vector<Record> records;

    void append(const std::string& integerScore, const std::string& doubleScore,
                const std::string& real48Score) override {
        records.push_back({integerScore, doubleScore, real48Score});
    }
};
