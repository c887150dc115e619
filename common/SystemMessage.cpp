#include "common/SystemMessage.h"

#include <cstring>

#include <locale.h>

namespace {

// The environment's LC_MESSAGES with a UTF-8 LC_CTYPE: the C library translates into the
// character set of LC_CTYPE.
locale_t messagesLocale() {
    static const locale_t locale = [] {
        locale_t base = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        if (base == nullptr) base = newlocale(LC_ALL_MASK, "C", nullptr);
        if (base == nullptr) return base;
        // A missing or misspelt locale keeps the untranslated messages.
        const locale_t withMessages = newlocale(LC_MESSAGES_MASK, "", base);
        return withMessages != nullptr ? withMessages : base;
    }();
    return locale;
}

}  // namespace

std::string systemMessage(int error) {
    const locale_t locale = messagesLocale();
    return locale != nullptr ? strerror_l(error, locale) : std::strerror(error);
}
