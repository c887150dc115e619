#include "log/Windows1251.h"

#include <array>
#include <optional>
#include <stdexcept>

#include "common/Charset.h"
#include "common/SystemMessage.h"

namespace {

using Table = std::array<std::string, 256>;

// Each byte's character in UTF-8, asked of iconv once: glibc converts a whole file through
// Windows-1251 about ten times slower than a lookup in this table.
Table makeTable() {
    CharsetConverter converter("UTF-8", "WINDOWS-1251");
    if (!converter.ok())
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 systemMessage(converter.openError()));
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
    std::string out;
    out.reserve(bytes.size() * 2);
    appendWindows1251AsUtf8(bytes, out);
    return out;
}

std::string fixedTextInWindows1251(std::string_view utf8) {
    CharsetConverter converter("WINDOWS-1251", "UTF-8");
    std::optional<std::string> bytes;
    if (converter.ok()) bytes = converter.convertAll(utf8);
    if (!bytes) throw std::runtime_error("no Windows-1251 form of " + std::string(utf8));
    return *bytes;
}

void appendWindows1251AsUtf8(std::string_view bytes, std::string& out) {
    static const Table table = makeTable();
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            out += table[byte];
    }
}
