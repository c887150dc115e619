#include "log/RecordParser.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/ParseNumber.h"
#include "log/RecordLabels.h"

namespace {

constexpr std::string_view kHeader = kRecordHeader;

bool isHeader(const RecordLine& line) {
    return std::string_view(line.text).starts_with(kHeader);
}

// The records of a file's lines, fed one at a time, so that what it holds is the records it
// keeps, never the lines. With `keep`, only the last `keep` runs are kept, and of the skipped
// records those after the first of them.
class RecordParser {
public:
    // Lines that begin in the middle of the file begin with the tail of a record: the first,
    // which may be part of a line, and whatever follows it before the first header are left out.
    RecordParser(const StampPatterns& patterns, bool startsInsideRecord, std::size_t keep)
        : patterns_(patterns), keep_(keep), outside_(!startsInsideRecord) {}

    void feed(const RecordLine& line) {
        if (!outside_ && !inRecord_ && !damaged_) {
            // Still in the tail of a record that began before the bytes read.
            if (line.number == 1 || !isHeader(line)) return;
            outside_ = true;
        }
        if (isHeader(line)) {
            if (inRecord_) skip(SkippedRecord::Reason::Incomplete);
            inRecord_ = true;
            damaged_ = foreign_ = false;
            used_ = 1;
            run_ = RecordedRun{};
            run_.line = line.number;
            stamp_ = line.text.substr(kHeader.size());
            stampCut_ = line.cut;
            return;
        }
        if (inRecord_) {
            if (const auto damage = check(line)) {
                skip(*damage);
                damaged_ = true;
            } else if (++used_ == 5) {
                finishRun();
            }
            return;
        }
        if (damaged_ || foreign_) return;
        foreign_ = true;
        history_.skipped.push_back({line.number, SkippedRecord::Reason::Foreign});
    }

    RecordHistory finish() {
        if (inRecord_) skip(SkippedRecord::Reason::Incomplete);
        keepLast(keep_);
        return std::move(history_);
    }

private:
    // The record's next line, or why it spoils the record.
    std::optional<SkippedRecord::Reason> check(const RecordLine& line) {
        if (!line.ended) return SkippedRecord::Reason::Incomplete;
        const std::string_view text = line.text;
        if (used_ == 4)
            return text == kRecordClosingLine
                       ? std::nullopt
                       : std::optional(SkippedRecord::Reason::UnexpectedLine);
        const std::string_view label = kScoreLabels[used_ - 1];
        if (!text.starts_with(label)) return SkippedRecord::Reason::UnexpectedLine;
        const auto value = parseNumber<std::int64_t>(text.substr(label.size()));
        if (!value) return SkippedRecord::Reason::BadScore;
        run_.scores[used_ - 1] = *value;
        return std::nullopt;
    }

    void skip(SkippedRecord::Reason reason) {
        history_.skipped.push_back({run_.line, reason});
        inRecord_ = false;
    }

    void finishRun() {
        inRecord_ = false;
        StampReading stamp = readStamp(stamp_, patterns_);
        run_.dateText = std::move(stamp.dateText);
        run_.timeText = std::move(stamp.timeText);
        run_.date = stamp.date;
        run_.time = stamp.time;
        if (stampCut_) (run_.timeText.empty() ? run_.dateText : run_.timeText) += "…";
        run_.place = ++places_;
        history_.runs.push_back(std::move(run_));
        // Dropped in halves, so that keeping the last runs of a long file costs each run once.
        if (keep_ > 0 && history_.runs.size() >= 2 * keep_) keepLast(keep_);
    }

    void keepLast(std::size_t count) {
        std::vector<RecordedRun>& runs = history_.runs;
        if (count == 0 || runs.size() <= count) return;
        runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(count));
        const std::size_t firstLine = runs.front().line;
        std::erase_if(history_.skipped,
                      [firstLine](const SkippedRecord& s) { return s.line < firstLine; });
    }

    const StampPatterns& patterns_;
    std::size_t keep_;
    RecordHistory history_;
    bool outside_;           // past the tail of a record that began before the bytes read
    bool inRecord_ = false;  // after a header, `used_` lines of the record read
    bool damaged_ = false;   // after a damaged record, until the next header
    bool foreign_ = false;   // in foreign text, already listed as skipped
    std::size_t used_ = 0, places_ = 0;
    RecordedRun run_;
    std::string stamp_;
    bool stampCut_ = false;
};

}  // namespace

RecordHistory parseBlocks(BlockSource source, const StampPatterns& patterns,
                          bool startsInsideRecord, std::size_t keep) {
    LineSplitter lines(std::move(source));
    RecordParser parser(patterns, startsInsideRecord, keep);
    for (RecordLine line; lines.next(line);) parser.feed(line);
    return parser.finish();
}

RecordHistory parseRecords(std::string_view bytes, const StampPatterns& patterns) {
    std::size_t at = 0;
    return parseBlocks(
        [bytes, at](std::string& buffer) mutable {
            if (at >= bytes.size()) return false;
            const std::string_view block = bytes.substr(at, kBlockBytes);
            buffer.append(block);
            at += block.size();
            return true;
        },
        patterns, false, 0);
}
