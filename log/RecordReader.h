#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "log/RecordHistory.h"
#include "log/RecordReadError.h"
#include "log/StampPatterns.h"

// Reading "Quorvel.txt" back: the records that RecordFile appends (see RecordFile.h), in
// Windows-1251 with CR LF line ends, as RecordParser reads them. The reader never changes the
// file, and holds it under a shared lock while it reads (LockedResultsFile).
//
// Anyone may edit the file, so its size and shape bound nothing. The reader takes it in blocks
// and a line at a time: it holds the runs it keeps and one entry for each stretch it skips,
// never the file, and its time grows with the file's length alone.

// The file's records. Throws RecordReadError.
RecordHistory readRecords(const std::string& path, const StampPatterns& patterns);

// How far from its end the file is read for its last runs: at 250 bytes a record, over 250 of
// them, and a few milliseconds of reading whatever the file holds.
inline constexpr std::uint64_t kTailBytes = 64 * 1024;
// How far the console reads from the end for more runs than the window's tail holds.
inline constexpr std::uint64_t kFarTailBytes = 4 * 1024 * 1024;

enum class Reach {
    // From 1 KiB a run asked for (at least 4 KiB), four times more each time, up to
    // kFarTailBytes; where those do not give the runs asked for, or their places (they hold a
    // damaged record, or a run whose date is only text, whose label needs its place), the whole
    // file is read, a block at a time, keeping only the last runs.
    WholeFileIfNeeded,
    // Never more than the last kTailBytes: fewer runs where those hold fewer, and where the
    // file's start lies beyond them, runs and skipped records without their lines and places.
    TailOnly,
};

// The last `count` runs of the file, read from its end so that a long file costs no more than
// its last records; `skipped` lists what was skipped after the first of the runs returned.
// Where the file's start was not reached, `line` and `place` are 0. Throws RecordReadError.
RecordHistory readLastRecords(const std::string& path, std::size_t count,
                              const StampPatterns& patterns,
                              Reach reach = Reach::WholeFileIfNeeded);
