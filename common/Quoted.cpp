/*
 * Replaces unprintable characters before cutting; the guillemets come on top of the limit.
 */
#include "common/Quoted.h"

#include "common/PrintableText.h"
#include "common/TextColumns.h"

std::string quotedArgument(std::string_view text) {
    return "«" + shorten(printableText(text), kQuotedCharacters) + "»";
}
