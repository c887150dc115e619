#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Converts text from one character set to another through the C library's iconv. The names
// are iconv's, suffixes included ("WINDOWS-1251//TRANSLIT" transliterates what the set lacks).
class CharsetConverter {
public:
    CharsetConverter(const std::string& to, const std::string& from);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // Whether the C library has this conversion; where not, openError() is the errno saying why.
    bool ok() const;
    int openError() const { return openError_; }

    enum class Stop {
        Finished,    // all of the input is converted
        Incomplete,  // the input ends inside a character, whose rest may still come
        Invalid,     // a sequence that is not `from`, or a character that `to` has no form for
    };
    struct Step {
        Stop stop = Stop::Finished;
        std::size_t used = 0;          // bytes of input converted: at a stop, where it stopped
        std::size_t irreversible = 0;  // characters converted only approximately (transliterated)
    };
    // Converts as much of input as it can, appending the result to out. Needs ok().
    Step convert(std::string_view input, std::string& out);

    // The whole text converted, or nothing where any sequence of it stops the conversion.
    std::optional<std::string> convertAll(std::string_view text);

private:
    void* converter_;  // an iconv_t, which the C library defines as a pointer
    int openError_ = 0;
};
