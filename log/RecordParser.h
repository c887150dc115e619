#pragma once

#include <cstddef>
#include <string_view>

#include "log/LineSplitter.h"
#include "log/RecordHistory.h"
#include "log/StampPatterns.h"

// The records that RecordFile appends (see RecordFile.h) read back from the file's lines. A
// record that is damaged (cut short, a score that is no number) or text that is no record at
// all is reported with its line number and skipped; the records around it still count. A
// header cut at kLongestLine keeps its date as text, ending in "…".

// The records of the blocks' lines. Where the blocks begin in the middle of the file
// (`startsInsideRecord`), they begin with the tail of a record: the first line, which may be
// part of a line, and whatever follows it before the first header are left out. With `keep`,
// only the last `keep` runs are kept, and of the skipped records those after the first of them.
RecordHistory parseBlocks(BlockSource source, const StampPatterns& patterns,
                          bool startsInsideRecord, std::size_t keep);

// The records of a whole file's bytes.
RecordHistory parseRecords(std::string_view bytes, const StampPatterns& patterns);
