/*
 * Converts a stream's UTF-8 output by swapping its buffer for one that collects bytes, converts
 * them and passes them on. ConvertedStream installs that buffer and later puts the original back;
 * UnconvertedOutput finds it with a cast and steps around it for a while. Each swap away from a
 * buffer is preceded by a flush, so text reaches the destination in the order it was written.
 */
#include "cli/terminal/OutputCharset.h"

#include <memory>
#include <ostream>

namespace {

// Swaps a stream's buffer and keeps its state: rdbuf() would clear a failure that the program
// must still report.
void setBuffer(std::ostream& stream, std::streambuf* buffer) {
    const std::ios::iostate state = stream.rdstate();
    stream.rdbuf(buffer);
    stream.setstate(state);
}

}  // namespace

CharsetConvertingBuffer::CharsetConvertingBuffer(std::streambuf& next, std::string_view charset)
    : next_(next), converter_(std::string(charset) + "//TRANSLIT", "UTF-8") {}

CharsetConvertingBuffer::~CharsetConvertingBuffer() {
    sync();
}

// No put area is ever set, so single characters arrive here one at a time. An eof argument carries
// no character and only asks for a sync; success must then be something other than eof, hence 0.
CharsetConvertingBuffer::int_type CharsetConvertingBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
    // Text is converted once 4096 bytes have gathered or on sync(), which bounds the buffer
    // without a conversion for every small write.
    if (pending_.size() >= 4096 && !convertPending()) return traits_type::eof();
    return c;
}

std::streamsize CharsetConvertingBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= 4096 && !convertPending()) return 0;
    return count;
}

int CharsetConvertingBuffer::sync() {
    if (!convertPending()) return -1;
    return next_.pubsync();
}

bool CharsetConvertingBuffer::convertPending() {
    if (!converter_.ok()) {  // the locale's set is unknown to iconv: as it is
        const auto size = static_cast<std::streamsize>(pending_.size());
        const bool whole = next_.sputn(pending_.data(), size) == size;
        pending_.clear();
        return whole;
    }
    using Stop = CharsetConverter::Stop;
    std::string out;
    std::string_view rest = pending_;
    while (!rest.empty()) {
        // The converter stops at the first sequence it cannot take; what it used before that is
        // already in out.
        const CharsetConverter::Step step = converter_.convert(rest, out);
        rest.remove_prefix(step.used);
        if (step.stop != Stop::Invalid) break;  // done, or an incomplete character that waits
        // Not UTF-8, or a character with no form at all: one "?" for the whole sequence.
        out += '?';
        // Drops the offending byte and the continuation bytes (10xxxxxx) after it. For E2 82 41,
        // E2 and 82 become one "?" and 41 is converted as "A" in the next round.
        do {
            rest.remove_prefix(1);
        } while (!rest.empty() && (static_cast<unsigned char>(rest.front()) & 0xC0) == 0x80);
    }
    // Only the unconverted tail stays, so a character split between two writes is completed by the
    // next one.
    pending_.erase(0, pending_.size() - rest.size());
    const auto size = static_cast<std::streamsize>(out.size());
    return next_.sputn(out.data(), size) == size;
}

ConvertedStream::ConvertedStream(std::ostream& stream, std::string_view charset)
    : stream_(stream), original_(stream.rdbuf()) {
    // buffer_ stays null here, which tells the destructor that there is nothing to undo.
    if (charset == "UTF-8" || original_ == nullptr) return;
    buffer_ = std::make_unique<CharsetConvertingBuffer>(*original_, charset);
    setBuffer(stream_, buffer_.get());
}

ConvertedStream::~ConvertedStream() {
    if (buffer_ == nullptr) return;
    // Flushing through the stream records a failure in its state, which setBuffer() keeps; the
    // buffer's own destructor would discard it.
    stream_.flush();
    setBuffer(stream_, original_);
}

UnconvertedOutput::UnconvertedOutput(std::ostream& stream)
    : stream_(stream), converting_(dynamic_cast<CharsetConvertingBuffer*>(stream.rdbuf())) {
    if (converting_ == nullptr) return;
    // Text still pending must be converted and passed on before the raw output overtakes it.
    stream_.flush();
    setBuffer(stream_, &converting_->next());
}

UnconvertedOutput::~UnconvertedOutput() {
    if (converting_ == nullptr) return;
    stream_.flush();
    setBuffer(stream_, converting_);
}
