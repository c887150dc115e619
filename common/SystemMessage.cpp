#include "common/SystemMessage.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <locale.h>

namespace {

// The name of the locale whose messages the user asked for, in the C library's order.
std::string_view environmentMessagesName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

bool isRussian(std::string_view name) {
    return name.starts_with("ru") &&
           (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

// A copy of base with the messages of the locale `name`, or null when the system lacks it.
locale_t withMessagesOf(const char* name, locale_t base) {
    const locale_t copy = duplocale(base);
    if (copy == nullptr) return nullptr;
    const locale_t messages = newlocale(LC_MESSAGES_MASK, name, copy);
    if (messages == nullptr) freelocale(copy);  // newlocale leaves a base it failed on
    return messages;
}

// base with the messages the user's locale names where they are Russian, else those of any
// Russian locale the system has, else the user's own; a copy, or base itself where none is had.
locale_t withRussianMessages(locale_t base) {
    if (isRussian(environmentMessagesName()))
        if (const locale_t russian = withMessagesOf("", base)) return russian;
    // The locale's name alone picks the catalogue (ru), so any Russian one serves.
    for (const char* name : {"ru_RU.UTF-8", "ru_UA.UTF-8", "ru_RU.CP1251", "ru_RU.KOI8-R", "ru_RU"})
        if (const locale_t russian = withMessagesOf(name, base)) return russian;
    // A missing or misspelt locale keeps the untranslated messages.
    const locale_t users = withMessagesOf("", base);
    return users != nullptr ? users : base;
}

// The chosen LC_MESSAGES with a UTF-8 LC_CTYPE: the C library translates into the character
// set of LC_CTYPE, whatever the character set of the locale the messages come from.
locale_t messagesLocale() {
    static const locale_t locale = [] {
        locale_t base = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        if (base == nullptr) base = newlocale(LC_ALL_MASK, "C", nullptr);
        if (base == nullptr) return base;
        const locale_t chosen = withRussianMessages(base);
        if (chosen != base) freelocale(base);
        return chosen;
    }();
    return locale;
}

}  // namespace

std::string systemMessage(int error) {
    const locale_t locale = messagesLocale();
    return locale != nullptr ? strerror_l(error, locale) : std::strerror(error);
}

const std::error_category& systemMessageCategory() {
    class Category : public std::error_category {
    public:
        const char* name() const noexcept override { return "system message"; }
        std::string message(int error) const override { return systemMessage(error); }
        std::error_condition default_error_condition(int error) const noexcept override {
            return std::generic_category().default_error_condition(error);
        }
    };
    static const Category category;
    return category;
}
