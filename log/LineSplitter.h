#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The results file's lines, one at a time, from blocks of its bytes: a reader holds one line and
// one block, never the file, however it is shaped.

// Appends the next block of bytes to the buffer; false once there are none.
using BlockSource = std::function<bool(std::string&)>;

// Where a whole read must not cost more than the records it keeps: the file is read in blocks
// of this size, each line converted on its own.
inline constexpr std::size_t kBlockBytes = 64 * 1024;

struct RecordLine {
    std::string text;  // in UTF-8
    std::size_t number = 0;
    bool ended = true;  // false for a last line that the file cuts off before its line end
    bool cut = false;   // longer than kLongestLine, and kept only that far
};

// A record's longest line has under 200 bytes. A longer line is kept only up to here (a score
// line that long is damaged whatever follows), so that one line never costs its length.
inline constexpr std::size_t kLongestLine = 4096;

// The lines of the blocks, from Windows-1251 with CR LF (or LF) line ends. A record appended
// after a fragment that a failed write left behind starts in the middle of a line: it is split
// off there, so that only the fragment is lost.
class LineSplitter {
public:
    explicit LineSplitter(BlockSource source);

    // The next line into `line`, numbered from 1; false after the last. Empty lines are what
    // costs most per byte: they take the shortest way, here where the caller's loop can inline
    // it.
    bool next(RecordLine& line) {
        if (buffer_.size() - pos_ >= headerSize_ && buffer_[pos_] == '\n') {
            ++pos_;
            line.number = number_++;
            line.ended = true;
            line.cut = false;
            line.text.clear();
            return true;
        }
        return nextLine(line);
    }

private:
    // Any line, where the shortest way does not serve.
    bool nextLine(RecordLine& line);
    // At least `want` bytes after the position, where the blocks still have them.
    void fill(std::size_t want);

    BlockSource source_;
    std::size_t headerSize_;  // of the header in the file's bytes
    std::string buffer_, raw_;
    std::size_t pos_ = 0;
    bool end_ = false;
    std::size_t number_ = 1;
};
