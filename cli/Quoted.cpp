/*
 * Puts text between guillemets for a message, cut to kQuotedCharacters characters and with ASCII
 * control characters shown as question marks.
 */
#include "Quoted.h"

namespace {

bool startsCharacter(char c) {
    // UTF-8 continuation bytes read 10xxxxxx; any other byte starts a character.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

}  // namespace

std::string quotedArgument(std::string_view text) {
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (startsCharacter(c) && ++characters > kQuotedCharacters) {
            // Cut one character earlier, to leave room for the ellipsis.
            std::size_t end = shown.size();
            // Removes the last character whole, with its continuation bytes.
            do {
                --end;
            } while (end > 0 && !startsCharacter(shown[end]));
            shown.resize(end);
            shown += "…";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return "«" + shown + "»";
}
