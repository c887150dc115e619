#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "log/RecordFile.h"
#include "log/RecordReader.h"

// Reading the results file back: the whole file, as `quorvel-cli history` does, against its last
// ten runs read from the end, as the window's list does at start-up and after every run. The
// second should not grow with the file.
namespace {

namespace fs = std::filesystem;

class RecordsFile {
public:
    explicit RecordsFile(std::int64_t records) {
        std::string pattern = (fs::temp_directory_path() / "results-reader-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::ofstream out(path(), std::ios::binary);
        for (std::int64_t i = 0; i < records; ++i)
            out << formatRecord({"22.12.2026", "14:05:09"}, std::to_string(60000 + i % 1000),
                                "51234", "15123");
    }
    ~RecordsFile() { fs::remove_all(dir_); }
    std::string path() const { return (dir_ / "Quorvel.txt").string(); }

private:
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

}  // namespace
