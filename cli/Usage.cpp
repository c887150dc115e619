/*
 * Builds the console's general help as one string and leaves printing to the caller. usage() walks
 * the command, option and exit status tables in reading order, so a new row appears in the help
 * without a change here. item() lays out a row of either list, and optionTerm() makes the left
 * column for options.
 */
#include "cli/Usage.h"

#include <algorithm>
#include <string_view>

#include "cli/ExitStatus.h"
#include "cli/RunOptions.h"
#include "cli/commands/Commands.h"
#include "common/TextColumns.h"

namespace {

constexpr std::size_t kTermWidth = 17;  // an option or a command, before its help

// A term and its help: the help's first line beside the term, the later ones under it.
std::string item(std::string_view term, std::string_view help) {
    // The term starts after two blanks and two more follow its column, so help begins at column 2
    // + 17 + 2 = 21, the same sum that indents the later lines.
    std::string text = "  " + padRight(term, kTermWidth) + "  ";
    for (std::size_t start = 0; start < help.size();) {
        // find gives npos on the last line and min turns that into the size; start then passes the
        // end and the loop stops.
        const std::size_t end = std::min(help.find('\n', start), help.size());
        if (start > 0) text += std::string(2 + kTermWidth + 2, ' ');
        text += std::string(help.substr(start, end - start)) + '\n';
        start = end + 1;
    }
    return text;
}

// "-h, --help", "--repeat N".
std::string optionTerm(const RunOption& o) {
    std::string term;
    // A letter of 0 marks an option that has a long form only.
    if (o.letter != 0) term.append("-").append(1, o.letter).append(", ");
    term.append("--").append(o.name);
    if (!o.value.empty()) term.append(" ").append(o.value);
    return term;
}

}  // namespace

std::string usage() {
    std::string text = "Использование: quorvel-cli [ПАРАМЕТРЫ]\n";
    for (const Command& command : commands())
        text += "       quorvel-cli " + std::string(command.name) + " " +
                std::string(command.arguments) + "\n";
    text +=
        "Тест производительности ЦП Quorvel в консоли: откалиброванный прогон трёх тестов,\n"
        "сравнение с эталонным процессором и запись результата в Quorvel.txt в текущем "
        "каталоге.\n"
        "\n";
    for (const RunOption& o : runOptions())
        text += item(optionTerm(o), o.madeHelp ? o.madeHelp() : std::string(o.help));
    text += "\nКоманды (quorvel-cli КОМАНДА --help — подробнее):\n";
    for (const Command& command : commands()) text += item(command.name, command.summary);
    text +=
        "\n"
        "Каждая оценка, умноженная на 10^5, даёт число операций в секунду; больше — лучше.\n"
        "Коды возврата:\n";
    for (const ExitStatusMeaning& row : kExitStatusMeanings)
        text += "  " + padRight(listedStatus(row), 8) + " " + std::string(row.meaning) + "\n";
    return text;
}
