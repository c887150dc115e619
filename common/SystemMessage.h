#pragma once

#include <string>
#include <system_error>

// The C library's message for an errno, always in UTF-8, as every text of the program is until
// it is printed. Every other text of the programs is Russian, so the message is too wherever the
// system can give it: in the user's own LC_MESSAGES locale when that is Russian, else in a
// Russian locale that the system has (ru_RU.UTF-8, generated from Debian's locales, with the
// catalogue of libc-l10n), else in the user's locale as the system has it, often English.
std::string systemMessage(int error);

// The errno values with systemMessage's words: a std::system_error made with it has a what() of
// "WHAT: MESSAGE" in the language of the rest, where the generic category's follows the global
// locale, and compares equal to the generic category's errors of the same errno.
const std::error_category& systemMessageCategory();
