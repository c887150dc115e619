#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/ExitStatus.h"
#include "cli/RunOptions.h"
#include "cli/Usage.h"
#include "cli/commands/Commands.h"
#include "cli/formats/ResultFormats.h"

// What a user reads of the console's options, commands, formats and exit statuses (--help, the
// manual page, docs/console.md) lists exactly the rows of their tables: a row that one of them
// leaves out fails, and so does one that it lists beyond the table.
namespace {

using Names = std::set<std::string>;

Names tabledOptions() {
    Names names;
    for (const RunOption& o : runOptions()) {
        names.insert("--" + std::string(o.name));
        if (o.letter != 0) names.insert(std::string("-") + o.letter);
    }
    return names;
}

Names tabledCommands() {
    Names names;
    for (const Command& command : commands()) names.emplace(command.name);
    return names;
}

Names tabledFormats() {
    Names names;
    for (const ResultFormat& row : resultFormats()) names.emplace(row.format.name());
    return names;
}

Names tabledStatuses() {
    Names names;
    for (const ExitStatusMeaning& row : kExitStatusMeanings) names.insert(listedStatus(row));
    return names;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

std::vector<std::string> split(std::string_view text, std::string_view by) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(by, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + by.size();
    }
}

// The options an item names, "-h, --help" or "--repeat N": the first word of each.
Names optionsOf(std::string_view term) {
    Names names;
    for (const std::string& part : split(term, ", "))
        if (part.starts_with('-')) names.insert(part.substr(0, part.find(' ')));
    return names;
}

// The values an item lists after its option, "--format text|json|prometheus".
Names valuesOf(std::string_view term) {
    const std::size_t blank = term.find(' ');
    if (blank == std::string_view::npos) return {};
    const std::vector<std::string> values = split(term.substr(blank + 1), "|");
    return {values.begin(), values.end()};
}

std::string firstWord(std::string_view text) {
    return std::string(text.substr(0, text.find(' ')));
}

std::string readSource(const std::string& path) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

void expectSameNames(const Names& listed, const Names& tabled, const std::string& where) {
    Names missing, extra;
    std::set_difference(tabled.begin(), tabled.end(), listed.begin(), listed.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(listed.begin(), listed.end(), tabled.begin(), tabled.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_EQ(missing, Names{}) << where << " leaves out rows of the table";
    EXPECT_EQ(extra, Names{}) << where << " lists what the table does not hold";
}

// The usage: an item is a line that begins with two blanks, its term up to the next two
// blanks; the options stand before "Команды", the commands after it, the statuses after
// "Коды возврата:". The command lines at its top name the commands too.
TEST(DocumentedTables, UsageListsEveryOptionCommandFormatAndStatus) {
    Names options, formats, commandItems, commandLines, statuses;
    enum { kOptions, kCommands, kScores, kStatuses } part = kOptions;
    for (const std::string& line : lines(usage())) {
        if (line.starts_with("Команды")) part = kCommands;
        if (line.starts_with("Каждая оценка")) part = kScores;
        if (line.starts_with("Коды возврата")) part = kStatuses;
        if (line.starts_with("       quorvel-cli "))
            commandLines.insert(
                firstWord(line.substr(std::string_view("       quorvel-cli ").size())));
        if (!line.starts_with("  ") || line[2] == ' ') continue;
        const std::string term = line.substr(2, line.find("  ", 2) - 2);
        if (part == kOptions) {
            const Names named = optionsOf(term);
            options.insert(named.begin(), named.end());
        }
        if (part == kCommands) commandItems.insert(term);
        // "  130, 143 прервано ...": a status is numbers and commas.
        if (part == kStatuses) {
            std::string listed = line.substr(2, line.find_first_not_of("0123456789, ", 2) - 2);
            statuses.insert(listed.erase(listed.find_last_not_of(' ') + 1));
        }
    }
    expectSameNames(options, tabledOptions(), "--help's options");
    expectSameNames(commandItems, tabledCommands(), "--help's commands");
    expectSameNames(commandLines, tabledCommands(), "--help's command lines");
    expectSameNames(statuses, tabledStatuses(), "--help's exit statuses");
    const std::string text = usage();
    const std::size_t format = text.find("  --format ");
    const std::string formatItem = text.substr(format, text.find("\n  --", format + 1) - format);
    for (const std::string& name : tabledFormats())
        EXPECT_NE(formatItem.find(" " + name), std::string::npos) << name << ":\n" << formatItem;
}

// A line of groff source as the reader sees it: a font macro's arguments (quoted ones whole)
// run together, alternating fonts (.BR, .IR, ...) or blank-separated (.B, .I); the font and
// dash escapes as the characters they print.
std::string rendered(const std::string& line) {
    std::string text;
    if (line.starts_with('.')) {
        const std::string macro = firstWord(line.substr(1));
        const bool alternating = macro.size() == 2;
        bool quoted = false, first = true;
        std::string argument;
        const auto endArgument = [&] {
            if (!first && !alternating) text += ' ';
            text += argument;
            argument.clear();
            first = false;
        };
        for (std::size_t i = macro.size() + 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                if (!argument.empty()) endArgument();
            } else {
                argument += c;
            }
        }
        if (!argument.empty()) endArgument();
    } else {
        text = line;
    }
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\f") == 0) {
            i += 2;  // \fB, \fI, \fR, \fP
        } else if (text.compare(i, 2, "\\-") == 0) {
            plain += '-';
            ++i;
        } else if (text.compare(i, 2, "\\~") == 0) {
            plain += ' ';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The tags of the items (.TP and the line after it) of each section (.SH) of a manual page.
std::vector<std::pair<std::string, std::string>> itemTags(const std::string& page) {
    std::vector<std::pair<std::string, std::string>> tags;
    std::string section;
    const std::vector<std::string> all = lines(page);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].starts_with(".SH ")) section = rendered(all[i].substr(4));
        if (all[i] == ".TP" && i + 1 < all.size()) tags.emplace_back(section, rendered(all[i + 1]));
    }
    return tags;
}

TEST(DocumentedTables, ManualPageListsEveryOptionCommandFormatAndStatus) {
    Names options, formats, commandItems, statuses;
    for (const auto& [section, tag] : itemTags(readSource("packaging/quorvel-cli.1"))) {
        if (section == "OPTIONS") {
            const Names named = optionsOf(tag);
            options.insert(named.begin(), named.end());
            if (tag.starts_with("--format ")) formats = valuesOf(tag);
        }
        if (section == "COMMANDS") commandItems.insert(firstWord(tag));
        if (section == "EXIT STATUS") statuses.insert(tag);
    }
    expectSameNames(options, tabledOptions(), "quorvel-cli(1) OPTIONS");
    expectSameNames(formats, tabledFormats(), "quorvel-cli(1) --format");
    expectSameNames(commandItems, tabledCommands(), "quorvel-cli(1) COMMANDS");
    expectSameNames(statuses, tabledStatuses(), "quorvel-cli(1) EXIT STATUS");
}

// The cells of a Markdown table's row, "| `--cpu N` | ... |", with "\|" a '|' of the text.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> all{""};
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row.compare(i, 2, "\\|") == 0) {
            all.back() += '|';
            ++i;
        } else if (row[i] == '|') {
            all.emplace_back();
        } else if (row[i] != '`') {
            all.back() += row[i];
        }
    }
    for (std::string& cell : all) {
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
    }
    return all;
}

// The first cells of the rows of the table under the header, in the console's page of the
// user's guide.
Names firstCells(const std::string& header) {
    const std::string page = readSource("docs/console.md");
    const std::size_t table = page.find("\n" + header + "\n");
    EXPECT_NE(table, std::string::npos) << header;
    if (table == std::string::npos) return {};
    const std::vector<std::string> all = lines(page.substr(table + 1));
    Names found;
    for (std::size_t i = 2; i < all.size() && all[i].starts_with('|'); ++i)
        found.insert(cells(all[i]).front());
    return found;
}

TEST(DocumentedTables, GuideListsEveryOptionFormatAndStatusOfTheConsole) {
    Names options, formats;
    for (const std::string& term : firstCells("| Option | |")) {
        const Names named = optionsOf(term);
        options.insert(named.begin(), named.end());
        if (term.starts_with("--format ")) formats = valuesOf(term);
    }
    expectSameNames(options, tabledOptions(), "docs/console.md's options");
    expectSameNames(formats, tabledFormats(), "docs/console.md's --format");
    expectSameNames(firstCells("| Status | Meaning |"), tabledStatuses(),
                    "docs/console.md's exit statuses");
}

}  // namespace
