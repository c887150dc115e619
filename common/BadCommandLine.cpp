/*
 * Joins the pieces into two newline-terminated lines, naming program in both.
 */
#include "common/BadCommandLine.h"

std::string badCommandLineText(std::string_view program, std::string_view error) {
    std::string text(program);
    text.append(": ").append(error).append("\nПодробнее: ").append(program).append(" --help\n");
    return text;
}
