#include "log/LineSplitter.h"

#include <algorithm>
#include <string_view>

#include "log/RecordLabels.h"
#include "log/Windows1251.h"

namespace {

// The header as the file holds it, to find a record glued onto a fragment before the bytes of
// its line are converted.
const std::string& headerBytes() {
    static const std::string bytes = fixedTextInWindows1251(kRecordHeader);
    return bytes;
}

}  // namespace

LineSplitter::LineSplitter(BlockSource source)
    : source_(std::move(source)), headerSize_(headerBytes().size()) {}

bool LineSplitter::nextLine(RecordLine& line) {
    const std::string& header = headerBytes();
    raw_.clear();
    line.number = number_;
    line.cut = false;
    line.ended = false;
    std::size_t length = 0;  // of the line so far, kept or not
    bool glued = false;
    for (;;) {
        fill(header.size());
        const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
        if (rest.empty()) {
            if (length == 0) return false;
            break;
        }
        // A header may only be told from the bytes that have all of its length after them.
        const std::size_t scan = end_ ? rest.size() : rest.size() - (header.size() - 1);
        const std::size_t lineEnd = std::min(rest.substr(0, scan).find('\n'), scan);
        std::size_t gluedAt = std::string_view::npos;
        if (const std::size_t from = length == 0 ? 1 : 0; from < lineEnd)
            gluedAt = rest.substr(0, lineEnd + header.size() - 1).find(header, from);
        glued = gluedAt < lineEnd;
        const std::size_t take = glued ? gluedAt : lineEnd;
        if (raw_.size() < kLongestLine)
            raw_.append(rest.substr(0, std::min(take, kLongestLine - raw_.size())));
        length += take;
        pos_ += take;
        if (glued) {
            line.ended = true;
            break;
        }
        if (lineEnd < scan) {
            ++pos_;
            ++number_;
            line.ended = true;
            break;
        }
    }
    line.cut = length > kLongestLine;
    if (!glued && !line.cut && raw_.ends_with('\r')) raw_.pop_back();
    line.text.clear();
    appendWindows1251AsUtf8(raw_, line.text);
    return true;
}

void LineSplitter::fill(std::size_t want) {
    while (!end_ && buffer_.size() - pos_ < want) {
        buffer_.erase(0, pos_);
        pos_ = 0;
        if (!source_(buffer_)) end_ = true;
    }
}
