/*
 * Owns one iconv descriptor from constructor to destructor and feeds text through it. convert()
 * drains the output through a fixed buffer and reports where it stopped; convertAll() gives
 * nothing on an early stop.
 */
#include "common/Charset.h"

#include <cerrno>

#include <iconv.h>

namespace {

// iconv_open() signals failure with -1, not null.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

CharsetConverter::CharsetConverter(const std::string& to, const std::string& from)
    : converter_(iconv_open(to.c_str(), from.c_str())) {
    if (converter_ == kNoConverter) openError_ = errno;
}

CharsetConverter::~CharsetConverter() {
    if (ok()) iconv_close(static_cast<iconv_t>(converter_));
}

bool CharsetConverter::ok() const {
    return converter_ != kNoConverter;
}

CharsetConverter::Step CharsetConverter::convert(std::string_view input, std::string& out) {
    Step step;
    char* in = const_cast<char*>(input.data());  // iconv does not write to its input
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result =
            iconv(static_cast<iconv_t>(converter_), &in, &inLeft, &outPtr, &outLeft);
        // Saved before append(), whose allocation may change errno.
        const int error = errno;
        out.append(buffer, sizeof buffer - outLeft);
        // E2BIG only means the buffer is full, so the loop goes on: 3000 ASCII bytes to UTF-8 take
        // rounds of 1024, 1024 and 952.
        if (result != static_cast<std::size_t>(-1)) {
            step.irreversible += result;
        } else if (error != E2BIG) {
            step.stop = error == EINVAL ? Stop::Incomplete : Stop::Invalid;
            break;
        }
    }
    // iconv leaves in at the offending sequence, so a stop with 2 of 10 bytes left gives 8.
    step.used = input.size() - inLeft;
    return step;
}

std::optional<std::string> CharsetConverter::convertAll(std::string_view text) {
    std::string out;
    if (convert(text, out).stop != Stop::Finished) return std::nullopt;
    return out;
}
