/*
 * Finds out how wide the output is and which characters it can show. Character sets are judged by
 * trial conversion of sample text, not by a list of names.
 */
#include "cli/terminal/Terminal.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>

#include "common/Charset.h"
#include "common/ParseNumber.h"

namespace {

bool converts(std::string_view utf8, const std::string& charset) {
    CharsetConverter converter(charset, "UTF-8");
    if (!converter.ok()) return false;
    std::string out;
    const CharsetConverter::Step step = converter.convert(utf8, out);
    // An approximated character counts as a failure, since it would not appear as itself.
    return step.stop == CharsetConverter::Stop::Finished && step.irreversible == 0;
}

std::string localeCharset() {
    // Reads the locale from the environment without changing the program's own; a locale that
    // cannot be loaded counts as UTF-8.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr) return "UTF-8";
    // Copied, because the text belongs to the locale freed next.
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

}  // namespace

std::size_t terminalColumns(int fd) {
    winsize size{};
    // Some terminals report 0 columns, which counts as unknown.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return std::min<std::size_t>(size.ws_col, kWidestTerminal);
    if (const char* columns = std::getenv("COLUMNS")) {
        // A width of billions of columns would become lines of that many blanks.
        const auto value = parseNumber<std::size_t>(columns);
        // $COLUMNS of 5000 gives 1000; 0 or text that is no number falls through to 80.
        if (value && *value > 0) return std::min(*value, kWidestTerminal);
    }
    return 80;
}

std::string_view outputCharset() {
    // Determined once and kept for the life of the program, so the returned view stays valid.
    static const std::string charset = [] {
        const std::string local = localeCharset();
        return converts("Жж", local) ? local : std::string("UTF-8");
    }();
    return charset;
}

bool outputHasBlocks() {
    // Both samples must convert: KOI8-R has the full block but not the one-eighth block, so the
    // answer there is no.
    return converts("█▏", std::string(outputCharset()));
}
