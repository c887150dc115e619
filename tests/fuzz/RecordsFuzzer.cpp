// The results file's reader: any bytes are records and skipped lines, nothing else; and the
// last runs read from the file's end are the last runs of the whole file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "log/RecordParser.h"
#include "log/RecordReader.h"

namespace {

bool sameRun(const RecordedRun& a, const RecordedRun& b) {
    return a.dateText == b.dateText && a.timeText == b.timeText && a.date == b.date &&
           a.time == b.time && a.scores == b.scores;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte is how many runs to read from the end, the rest the file.
    const std::size_t count = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const StampPatterns patterns = StampPatterns::cLocale();
    const RecordHistory whole = parseRecords(bytes, patterns);

    // A file in memory, read by its name as the commands read theirs.
    const int fd = memfd_create("Quorvel.txt", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    const RecordHistory last =
        readLastRecords("/proc/self/fd/" + std::to_string(fd), count, patterns);
    close(fd);

    const std::size_t expected = std::min(count, whole.runs.size());
    if (last.runs.size() != expected) std::abort();
    for (std::size_t i = 0; i < expected; ++i)
        if (!sameRun(last.runs[i], whole.runs[whole.runs.size() - expected + i])) std::abort();
    return 0;
}
