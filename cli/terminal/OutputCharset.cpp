#include "cli/terminal/OutputCharset.h"

#include <cerrno>
#include <memory>
#include <ostream>

#include <iconv.h>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Swaps a stream's buffer and keeps its state: rdbuf() would clear a failure that the program
// must still report.
void setBuffer(std::ostream& stream, std::streambuf* buffer) {
    const std::ios::iostate state = stream.rdstate();
    stream.rdbuf(buffer);
    stream.setstate(state);
}

}  // namespace

CharsetConvertingBuffer::CharsetConvertingBuffer(std::streambuf& next, std::string_view charset)
    : next_(next), converter_(iconv_open((std::string(charset) + "//TRANSLIT").c_str(), "UTF-8")) {}

CharsetConvertingBuffer::~CharsetConvertingBuffer() {
    sync();
    if (converter_ != kNoConverter) iconv_close(converter_);
}

CharsetConvertingBuffer::int_type CharsetConvertingBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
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
    if (converter_ == kNoConverter) {  // the locale's set is unknown to iconv: as it is
        const auto size = static_cast<std::streamsize>(pending_.size());
        const bool whole = next_.sputn(pending_.data(), size) == size;
        pending_.clear();
        return whole;
    }
    std::string out;
    char* in = pending_.data();
    std::size_t inLeft = pending_.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result =
            iconv(static_cast<iconv_t>(converter_), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        if (errno == EINVAL) break;  // an incomplete character: wait for the rest
        // Not UTF-8, or a character with no form at all: one "?" for the whole sequence.
        out += '?';
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    pending_.erase(0, pending_.size() - inLeft);
    const auto size = static_cast<std::streamsize>(out.size());
    return next_.sputn(out.data(), size) == size;
}

ConvertedStream::ConvertedStream(std::ostream& stream, std::string_view charset)
    : stream_(stream), original_(stream.rdbuf()) {
    if (charset == "UTF-8" || original_ == nullptr) return;
    buffer_ = std::make_unique<CharsetConvertingBuffer>(*original_, charset);
    setBuffer(stream_, buffer_.get());
}

ConvertedStream::~ConvertedStream() {
    if (buffer_ == nullptr) return;
    stream_.flush();
    setBuffer(stream_, original_);
}

UnconvertedOutput::UnconvertedOutput(std::ostream& stream)
    : stream_(stream), converting_(dynamic_cast<CharsetConvertingBuffer*>(stream.rdbuf())) {
    if (converting_ == nullptr) return;
    stream_.flush();
    setBuffer(stream_, &converting_->next());
}

UnconvertedOutput::~UnconvertedOutput() {
    if (converting_ == nullptr) return;
    stream_.flush();
    setBuffer(stream_, converting_);
}
