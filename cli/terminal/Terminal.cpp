#include "cli/terminal/Terminal.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>

namespace {

bool converts(std::string_view utf8, const std::string& charset) {
    const iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[64];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    return iconv(converter, &in, &inLeft, &out, &outLeft) == 0 && inLeft == 0;
}

std::string localeCharset() {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr) return "UTF-8";
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

}  // namespace

std::size_t terminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        std::size_t value = 0;
        const std::string_view text(columns);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && value > 0) return value;
    }
    return 80;
}

std::string_view outputCharset() {
    static const std::string charset = [] {
        const std::string local = localeCharset();
        return converts("Жж", local) ? local : std::string("UTF-8");
    }();
    return charset;
}

bool outputHasBlocks() {
    return converts("█▏", std::string(outputCharset()));
}
