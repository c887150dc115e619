#include "log/Windows1251.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <iconv.h>

namespace {

using Table = std::array<std::string, 256>;

// Each byte's character in UTF-8, asked of iconv once: glibc converts a whole file through
// Windows-1251 about ten times slower than a lookup in this table.
Table makeTable() {
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 std::strerror(errno));
    std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
    Table table;
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Every byte but one (0x98) is a whole character.
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            table[byte] = "\xEF\xBF\xBD";
        else
            table[byte].assign(out, sizeof out - outLeft);
    }
    return table;
}

}  // namespace

std::string windows1251ToUtf8(std::string_view bytes) {
    static const Table table = makeTable();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            out += table[byte];
    }
    return out;
}
