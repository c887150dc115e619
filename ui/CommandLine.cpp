/*
 * Sorts the arguments into one action for the caller and holds the help and version texts. Parsing
 * prints nothing and opens no file: a bad command line comes back as an action with its message.
 * The accepted forms are tried first, and whatever is left over is an error, so the final loop
 * only chooses which message fits.
 */
#include "ui/CommandLine.h"

#include <QString>

#include "common/Quoted.h"
#include "common/Version.h"
#include "ui/ChartPicture.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
        return {CommandLineAction::ShowHelp, {}};
    if (arguments.size() == 1 && arguments[0] == "--version")
        return {CommandLineAction::ShowVersion, {}};
    // Recognised only as the first argument; after another option, as in "--version --chart", it
    // ends in the last error below.
    if (arguments[0] == "--chart") {
        if (arguments.size() < 3)
            return {CommandLineAction::BadCommandLine,
                    "--chart: нужны файл результата и файл рисунка (.png или .svg)"};
        // Index 3 is the first argument beyond the option and its two files.
        if (arguments.size() > 3)
            return {CommandLineAction::BadCommandLine,
                    "лишний аргумент " + quotedArgument(arguments[3])};
        // Only the name's suffix is checked here, so a wrong format is refused before the result
        // is read.
        if (!isPictureName(QString::fromStdString(arguments[2])))
            return {
                CommandLineAction::BadCommandLine,
                "--chart: рисунок должен быть .png или .svg, а не " + quotedArgument(arguments[2])};
        return {CommandLineAction::DrawChart, {}, arguments[1], arguments[2]};
    }
    // Names the first unknown argument: "--help foo" reports foo, while "--help --version" passes
    // the loop and gets the message about combining.
    for (const std::string& argument : arguments) {
        if (argument != "--help" && argument != "-h" && argument != "--version" &&
            argument != "--chart")
            return {CommandLineAction::BadCommandLine,
                    "неизвестный параметр " + quotedArgument(argument)};
    }
    return {CommandLineAction::BadCommandLine,
            "--help и --version не сочетаются с другими параметрами"};
}

// The exit codes repeat DesktopExitStatus and the picture size repeats kPictureWidth and
// kPictureHeight as plain text, so change them together.
std::string usageText() {
    return "Использование: quorvel [--help | --version | --chart РЕЗУЛЬТАТ.json РИСУНОК]\n"
           "Тест производительности процессора: целочисленные вычисления, вычисления\n"
           "с плавающей точкой и 48-битные вычисления в окне с диаграммой сравнения.\n"
           "Каждый принятый результат дописывается в «Quorvel.txt» в текущем каталоге.\n"
           "\n"
           "  -h, --help   показать эту справку и выйти\n"
           "  --version    показать версию и выйти\n"
           "  --chart РЕЗУЛЬТАТ.json РИСУНОК.png|РИСУНОК.svg\n"
           "               нарисовать диаграмму результата quorvel-cli --json без окна\n"
           "               (800 × 480 точек, у каждой полосы её значение) и выйти\n"
           "\n"
           "Без дисплея тест выполняет консольная программа quorvel-cli.\n"
           "\n"
           "Коды завершения:\n"
           "  0  программа завершена обычным образом\n"
           "  1  не удалось открыть дисплей\n"
           "  2  неверная командная строка\n"
           "  5  --chart: результат не прочитать или он недействителен, или рисунок не записать\n";
}

std::string versionText() {
    return "quorvel " + std::string(programVersion()) + "\n";
}
