#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "log/RecordFile.h"

// What it costs to append a record so that it survives a crash: the whole append against the
// same bytes written to an O_APPEND descriptor without and with fdatasync(). The file lives in
// a fresh directory under the current one, which is a real disk where /tmp may be memory.
namespace {

namespace fs = std::filesystem;

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::current_path() / "results-file-benchmark-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDirectory() { fs::remove_all(path_); }
    fs::path file() const { return path_ / "records.txt"; }

private:
    fs::path path_;
};

const RecordStamp kStamp{"22.12.2026", "14:05:09"};

void BM_AppendRecord(benchmark::State& state) {
    const ScratchDirectory dir;
    for (auto _ : state) {
        const AppendStatus status = appendRecord(dir.file(), kStamp, "61234", "51234", "15123");
        if (!status.written()) state.SkipWithError(status.message().c_str());
    }
}
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMicrosecond);

void writeRecords(benchmark::State& state, bool sync) {
    const ScratchDirectory dir;
    const std::string record = formatRecord(kStamp, "61234", "51234", "15123");
    const int fd = open(dir.file().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    for (auto _ : state) {
        if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()) ||
            (sync && fdatasync(fd) != 0))
            state.SkipWithError("write failed");
    }
    close(fd);
}

void BM_WriteOnly(benchmark::State& state) {
    writeRecords(state, false);
}
BENCHMARK(BM_WriteOnly)->Unit(benchmark::kMicrosecond);

void BM_WriteAndFdatasync(benchmark::State& state) {
    writeRecords(state, true);
}
BENCHMARK(BM_WriteAndFdatasync)->Unit(benchmark::kMicrosecond);

}  // namespace
