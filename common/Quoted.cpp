#include "common/Quoted.h"

namespace {

// The continuation bytes that a UTF-8 lead byte announces.
int continuationsAfter(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 1;
    if ((lead & 0xF0) == 0xE0) return 2;
    if ((lead & 0xF8) == 0xF0) return 3;
    return 0;
}

}  // namespace

std::string quotedArgument(std::string_view text) {
    std::string shown;
    std::size_t characters = 0;
    std::size_t lastStart = 0;  // where the last character shown begins
    int expected = 0;           // continuation bytes still due to the last lead byte
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool continuation = (byte & 0xC0) == 0x80 && expected > 0;
        // A continuation byte that no lead byte announced counts, and shows, as a character of
        // its own, so that no run of them escapes the limit.
        const bool stray = (byte & 0xC0) == 0x80 && !continuation;
        if (!continuation) {
            if (++characters > kQuotedCharacters) {
                // Cut one character earlier, to leave room for the ellipsis.
                shown.resize(lastStart);
                shown += "…";
                break;
            }
            lastStart = shown.size();
        }
        expected = continuation ? expected - 1 : continuationsAfter(byte);
        shown += byte < 0x20 || byte == 0x7F || stray ? '?' : c;
    }
    return "«" + shown + "»";
}
