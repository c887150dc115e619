#pragma once

#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "common/Charset.h"

// The console's texts are UTF-8 inside the program. For a person they are printed in the
// character set of outputCharset() (Terminal.h); JSON, metrics and every file stay UTF-8.

// A stream buffer that converts the UTF-8 written into it to charset, and hands it on to next.
// A character that charset lacks is transliterated or becomes "?", as does a byte that is not
// UTF-8. A failure of next is reported by sync() and overflow(), so the stream writing through
// it sees a lost output.
class CharsetConvertingBuffer : public std::streambuf {
public:
    CharsetConvertingBuffer(std::streambuf& next, std::string_view charset);
    ~CharsetConvertingBuffer() override;
    CharsetConvertingBuffer(const CharsetConvertingBuffer&) = delete;
    CharsetConvertingBuffer& operator=(const CharsetConvertingBuffer&) = delete;
    std::streambuf& next() { return next_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool convertPending();  // all but an incomplete character at the end

    std::streambuf& next_;
    CharsetConverter converter_;
    std::string pending_;
};

// For its lifetime, stream writes in charset (nothing happens for UTF-8).
class ConvertedStream {
public:
    ConvertedStream(std::ostream& stream, std::string_view charset);
    ~ConvertedStream();
    ConvertedStream(const ConvertedStream&) = delete;
    ConvertedStream& operator=(const ConvertedStream&) = delete;

private:
    std::ostream& stream_;
    std::streambuf* original_;
    std::unique_ptr<CharsetConvertingBuffer> buffer_;
};

// For its lifetime, a stream that a ConvertedStream converts writes UTF-8 as it is: for JSON and
// metrics, which are read by programs.
class UnconvertedOutput {
public:
    explicit UnconvertedOutput(std::ostream& stream);
    ~UnconvertedOutput();
    UnconvertedOutput(const UnconvertedOutput&) = delete;
    UnconvertedOutput& operator=(const UnconvertedOutput&) = delete;

private:
    std::ostream& stream_;
    CharsetConvertingBuffer* converting_;
};
