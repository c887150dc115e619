#include "log/Windows1251.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "common/Charset.h"

namespace {

using Table = std::array<std::string, 256>;

// Each byte's character in UTF-8, asked of iconv once: glibc converts a whole file through
// Windows-1251 about ten times slower than a lookup in this table.
Table makeTable() {
    CharsetConverter converter("UTF-8", "WINDOWS-1251");
    if (!converter.ok())
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 std::strerror(converter.openError()));
    Table table;
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        const char in = static_cast<char>(byte);
        // Every byte but one (0x98) is a whole character.
        if (converter.convert({&in, 1}, table[byte]).stop != CharsetConverter::Stop::Finished)
            table[byte] = "\xEF\xBF\xBD";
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
