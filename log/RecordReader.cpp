#include "log/RecordReader.h"

#include <algorithm>

#include "log/LockedResultsFile.h"
#include "log/RecordParser.h"

RecordHistory readRecords(const std::string& path, const StampPatterns& patterns) {
    LockedResultsFile file(path);
    return parseBlocks(file.blocksFrom(0), patterns, false, 0);
}

RecordHistory readLastRecords(const std::string& path, std::size_t count,
                              const StampPatterns& patterns, Reach reach) {
    if (count == 0) return {};
    LockedResultsFile file(path);
    // A record is about 250 bytes: for the console, the first window holds four times the runs
    // asked for, and each next one four times the last, up to a limit; the window, which must
    // never wait, reads its kTailBytes at once.
    const std::uint64_t limit = reach == Reach::TailOnly ? kTailBytes : kFarTailBytes;
    std::uint64_t window = reach == Reach::TailOnly || count >= limit / 1024
                               ? limit
                               : std::max<std::uint64_t>(count * 1024, 4096);
    std::uint64_t offset = 0;
    RecordHistory history;
    for (;;) {
        offset = file.size() > window ? file.size() - window : 0;
        history = parseBlocks(file.blocksFrom(offset), patterns, offset > 0, count);
        if (history.runs.size() >= count || offset == 0 || window >= limit) break;
        window = std::min(window * 4, limit);
    }
    if (offset == 0) return history;

    const bool needsWholeFile = history.runs.size() < count || !history.skipped.empty() ||
                                std::any_of(history.runs.begin(), history.runs.end(),
                                            [](const RecordedRun& run) { return !run.date; });
    if (needsWholeFile && reach == Reach::WholeFileIfNeeded)
        return parseBlocks(file.blocksFrom(0), patterns, false, count);
    for (RecordedRun& run : history.runs) run.line = run.place = 0;
    for (SkippedRecord& skipped : history.skipped) skipped.line = 0;
    return history;
}
