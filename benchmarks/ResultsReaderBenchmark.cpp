#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "log/RecordFile.h"
#include "log/RecordReader.h"

// Reading the results file back: the whole file, as `quorvel-cli history` does, against its last
// ten runs read from the end, as the window's list does at start-up and after every run. The
// second should not grow with the file.
//
// Then files that anyone could have written to make the reader slow: one header of that many
// spaces, that many bytes of line ends, one date of that many bytes that no pattern reads. Each
// should cost the same per byte from 1 KB up, O(N) in the complexity that Google Benchmark
// fits. They reach 1 MB, or QUORVEL_READER_LARGEST bytes (104857600 for 100 MB).
namespace {

namespace fs = std::filesystem;

class RecordsFile {
public:
    explicit RecordsFile(std::int64_t records) {
        std::ofstream out = create();
        for (std::int64_t i = 0; i < records; ++i)
            out << formatRecord({"22.12.2026", "14:05:09"}, std::to_string(60000 + i % 1000),
                                "51234", "15123");
    }
    RecordsFile(const std::string& before, std::size_t count, char filler,
                const std::string& after) {
        std::ofstream out = create();
        out << before;
        const std::string block(1 << 20, filler);
        for (std::size_t left = count; left > 0; left -= std::min(left, block.size()))
            out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
        out << after;
    }
    ~RecordsFile() { fs::remove_all(dir_); }
    std::string path() const { return (dir_ / "Quorvel.txt").string(); }

private:
    std::ofstream create() {
        std::string pattern = (fs::temp_directory_path() / "results-reader-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        return std::ofstream(path(), std::ios::binary);
    }

    fs::path dir_;
};

const StampPatterns kPatterns = StampPatterns::withPatterns("%d.%m.%Y", "%H:%M:%S");

void BM_ReadWholeFile(benchmark::State& state) {
    const RecordsFile file(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(readRecords(file.path(), kPatterns).runs.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadWholeFile)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadLastTen(benchmark::State& state) {
    const RecordsFile file(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(readLastRecords(file.path(), 10, kPatterns).runs.size());
}
BENCHMARK(BM_ReadLastTen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

enum Hostile : std::int64_t { kSpacedHeader, kLineEnds, kLongDate };

void BM_ReadHostileFile(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    // The header and the score lines in Windows-1251, as the file holds them.
    const std::string record = formatRecord({"22.12.2026", "14:05:09"}, "60000", "51234", "15123");
    const std::size_t headerEnd = record.find(' ', record.find(' ') + 1) + 1;
    const std::string header = record.substr(0, headerEnd);
    const std::string scores = record.substr(record.find('\n') + 1);
    const std::unique_ptr<RecordsFile> file =
        state.range(1) == kSpacedHeader
            ? std::make_unique<RecordsFile>(header, bytes, ' ', "\r\n" + scores)
        : state.range(1) == kLineEnds
            ? std::make_unique<RecordsFile>("", bytes, '\n', record)
            : std::make_unique<RecordsFile>(header, bytes, '7', " 14:05:09\r\n" + scores);
    for (auto _ : state) {
        const RecordHistory history = readRecords(file->path(), kPatterns);
        if (history.runs.size() != 1) state.SkipWithError("the record was not read");
        benchmark::DoNotOptimize(history.runs.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

std::int64_t largestHostileFile() {
    if (const char* largest = std::getenv("QUORVEL_READER_LARGEST"))
        if (const auto bytes = std::strtoll(largest, nullptr, 10); bytes >= 1024) return bytes;
    return 1 << 20;
}

[[maybe_unused]] const bool kHostileRegistered = [] {
    for (const auto& [shape, name] : {std::pair{kSpacedHeader, "BM_ReadHostileFile/spaced_header"},
                                      std::pair{kLineEnds, "BM_ReadHostileFile/line_ends"},
                                      std::pair{kLongDate, "BM_ReadHostileFile/long_date"}}) {
        benchmark::RegisterBenchmark(name, BM_ReadHostileFile)
            ->ArgNames({"bytes", "shape"})
            ->RangeMultiplier(10)
            ->Ranges({{1000, largestHostileFile()}, {shape, shape}})
            ->Complexity(benchmark::oN)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
