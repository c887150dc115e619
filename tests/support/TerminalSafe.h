#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The first byte of a console's output that could steer a terminal, or std::string::npos: a
// C0 control other than the line feed, DEL, or a C1 control (U+0080..U+009F, which UTF-8
// writes as C2 80..C2 9F).
inline std::size_t steeringByte(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return i;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return i;
        }
    }
    return std::string::npos;
}

// A text read from a file and what the console shows of it.
struct SteeringText {
    const char* name;
    std::string value, shown;
};

// Texts that would steer a terminal printed as they are (clearing the screen, retitling the
// window, C1's one-character CSI) and how they are shown, then the test's own: the line that
// its output could be made to forge, say.
inline std::vector<SteeringText> steeringTexts(std::vector<SteeringText> own) {
    std::vector<SteeringText> texts{{"clearing the screen", "\033[2J", "?[2J"},
                                    {"retitling the terminal", "\033]0;owned\a", "?]0;owned?"},
                                    {"the one-character CSI",
                                     "\xC2\x9B"
                                     "2J",
                                     "?2J"}};
    texts.insert(texts.end(), own.begin(), own.end());
    return texts;
}
