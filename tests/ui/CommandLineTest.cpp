/*
 * Feeds argument lists, without the program name, to the parser and compares the resulting action
 * and error text, then looks for pieces of the usage text and compares the whole version text.
 */
#include <gtest/gtest.h>

#include "ui/CommandLine.h"

TEST(CommandLine, AnswersHelpAndVersionAndRefusesEverythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLineAction action;
        const char* error;
    };
    // With two arguments the message quotes the one that does not belong, so --help extra blames
    // extra, while two known options together get a message of their own. The accepted rows expect
    // an empty error.
    const Case cases[] = {
        {{}, CommandLineAction::OpenWindow, ""},
        {{"--help"}, CommandLineAction::ShowHelp, ""},
        {{"-h"}, CommandLineAction::ShowHelp, ""},
        {{"--version"}, CommandLineAction::ShowVersion, ""},
        {{"--json"}, CommandLineAction::BadCommandLine, "неизвестный параметр «--json»"},
        {{"-platform", "offscreen"},
         CommandLineAction::BadCommandLine,
         "неизвестный параметр «-platform»"},
        {{"--help", "extra"}, CommandLineAction::BadCommandLine, "неизвестный параметр «extra»"},
        {{"--help", "--version"},
         CommandLineAction::BadCommandLine,
         "--help и --version не сочетаются с другими параметрами"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(CommandLine, QuotesABadArgumentShort) {
    // The quotes enclose 60 characters here: 59 letters of the 100000 and the ellipsis.
    const CommandLine parsed = parseCommandLine({std::string(100000, 'x')});
    EXPECT_EQ(parsed.error, "неизвестный параметр «" + std::string(59, 'x') + "…»");
}

TEST(CommandLine, UsageListsTheExitStatuses) {
    for (const char* line :
         {"  0  ", "  1  не удалось открыть дисплей", "  2  неверная командная строка"})
        EXPECT_NE(usageText().find(line), std::string::npos) << line;
    EXPECT_EQ(versionText(), "quorvel 1.0.1.3\n");
}
