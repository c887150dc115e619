/*
 * Holds the table that drives command-line reading: each row gives an option's name, its usage
 * text and a function that checks the value and stores it. readOptions finds the row for what
 * getopt_long met and calls its take with the shared OptionsRead, stopping at the first bad check.
 * A take judges its own option, and only the output format is compared with an earlier choice.
 * Conflicts between other options wait for placementConflict, once everything is read, so their
 * order on the command line does not matter.
 */
#include "cli/RunOptions.h"

#include "bench/ReferenceProcessors.h"
#include "cli/Usage.h"
#include "cli/delivery/PushGateway.h"
#include "cli/formats/ResultFormats.h"
#include "common/ParseNumber.h"
#include "common/Quoted.h"
#include "common/TextTable.h"

namespace {

// Numbers the processors by their index in kReferenceProcessors, the same index findReference
// accepts, so the list and the accepted numbers stay in step when that table changes.
std::string referenceHelp() {
    std::string text = "эталонный процессор, номер или точное название (по умолчанию 0):";
    for (std::size_t i = 0; i < kReferenceProcessors.size(); ++i)
        text += "\n  " + std::to_string(i) + "  " + std::string(kReferenceProcessors[i].name);
    return text;
}

// The names come from the formats' own table, so their length is not fixed here and the text has
// to be wrapped when it is made.
std::string formatHelp() {
    return wrappedText("что выводится на стандартный вывод: " + formatNames(true), kUsageHelpWidth,
                       "");
}

CommandLineCheck chooseFormat(OptionsRead& read, OutputFormat format) {
    // read.format is empty until a format is named, which a default of Text in options.format
    // could not show. So --json with --format json passes, while naming Text and then --json is
    // refused although Text is also the default. parseOptions fills in Text when nothing was
    // named.
    if (read.format && *read.format != format)
        return CommandLineCheck::bad("выбраны два формата вывода: «" +
                                     std::string(read.format->name()) + "» и «" +
                                     std::string(format.name()) + "»");
    read.format = format;
    return CommandLineCheck::good();
}

// A row's position is also its getopt id: longOptions gives row i the id 256 + i and optionOf
// turns it back, so "output", at index 3, is 259. A row with a non-empty value gets
// required_argument, one without gets no_argument and its take must not read the pointer. The
// lambdas capture nothing, as they have to convert to plain function pointers.
constexpr RunOption kRunOptions[] = {
    {.name = "reference",
     .value = "N|ИМЯ",
     .madeHelp = referenceHelp,
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // A number past the end of the table is refused outright, without being tried as a name.
         if (const auto index = findReference(value)) {
             read.options.reference = *index;
             return CommandLineCheck::good();
         }
         return CommandLineCheck::bad("--reference: нет эталонного процессора " +
                                      quotedArgument(value) +
                                      " (номер от 0 до 3 или точное название)");
     }},
    {.name = "json",
     .help = "результат одним объектом JSON на стандартный вывод\n"
             "(то же, что --format json)",
     .take = [](OptionsRead& read, const char*) { return chooseFormat(read, OutputFormat::Json); }},
    {.name = "format",
     .value = "ФОРМАТ",
     .madeHelp = formatHelp,
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // Two different refusals are possible: an unknown name ends below, a known one that
         // differs from an earlier choice ends in chooseFormat.
         if (const auto named = formatNamed(value)) return chooseFormat(read, *named);
         return CommandLineCheck::bad("--format: нет формата " + quotedArgument(value) + " (" +
                                      formatNames() + ")");
     }},
    {.name = "output",
     .value = "ФАЙЛ",
     .help = "кроме того, записать результат в JSON в ФАЙЛ (целиком или никак);\n"
             "заменяется только обычный файл: ссылка, устройство, канал\n"
             "или каталог не трогаются, код 6",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // An empty value does arrive here, from --output= for instance. The file itself is not
         // touched while options are read, and a repeated --output replaces the earlier name.
         if (*value == '\0') return CommandLineCheck::bad("--output: нужно имя файла");
         read.options.output = value;
         return CommandLineCheck::good();
     }},
    {.name = "push",
     .value = "URL",
     .help = "кроме того, отправить результат в Prometheus Pushgateway по URL\n"
             "(PUT URL/metrics/job/quorvel/instance/ИМЯ_УЗЛА)",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // The URL is checked while the command line is read, so a bad one is reported as a
         // command-line error with the reason checkPushUrl gives.
         if (const PushOutcome check = checkPushUrl(value); !check.done())
             return CommandLineCheck::bad("--push: " + check.reason());
         read.options.push = value;
         return CommandLineCheck::good();
     }},
    {.name = "host-name",
     .value = "ИМЯ",
     .help = "имя узла в результате и в Pushgateway (по умолчанию имя машины)",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         if (*value == '\0') return CommandLineCheck::bad("--host-name: имя не может быть пустым");
         read.options.hostName = value;
         return CommandLineCheck::good();
     }},
    {.name = "no-log",
     .help = "не добавлять запись в Quorvel.txt",
     .take = [](OptionsRead& read, const char*) -> CommandLineCheck {
         read.options.log = false;
         return CommandLineCheck::good();
     }},
    {.name = "repeat",
     .value = "N",
     .help = "N принятых прогонов подряд, каждый записывается; k выбирает\n"
             "первый, остальные идут с тем же k; затем медиана, минимум,\n"
             "максимум и коэффициент вариации каждой оценки,\n"
             "от 6 прогонов — 95 % доверительный интервал медианы",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // Zero is refused because the reports need at least one run. An explicit 1 equals the
         // default, so placementConflict lets --repeat 1 stand beside --clean.
         if (const auto count = parseNumber<unsigned>(value); count && *count > 0) {
             read.options.repeat = *count;
             return CommandLineCheck::good();
         }
         return CommandLineCheck::bad("--repeat: нужно целое число от 1 до 4294967295, а не " +
                                      quotedArgument(value));
     }},
    {.name = "clean",
     .value = "N",
     .help = "прогоны подряд, пока N из них не пройдут без условий, искажающих\n"
             "оценки (не больше 3 × N прогонов); итог только по чистым,\n"
             "отложенные остаются в JSON; не набралось N — код 9",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // Zero would read as no --clean at all. The upper limit keeps N times kCleanBound within
         // unsigned: 1431655765 × 3 is exactly 4294967295, while one more would wrap round to 2.
         if (const auto count = parseNumber<unsigned>(value);
             count && *count > 0 && *count <= kCleanMost) {
             read.options.clean = *count;
             return CommandLineCheck::good();
         }
         return CommandLineCheck::bad("--clean: нужно целое число от 1 до " +
                                      std::to_string(kCleanMost) + ", а не " +
                                      quotedArgument(value));
     }},
    {.name = "quiet",
     .help = "без строк о том, что могло исказить оценки",
     .take = [](OptionsRead& read, const char*) -> CommandLineCheck {
         read.options.quiet = true;
         return CommandLineCheck::good();
     }},
    {.name = "cpu",
     .value = "N",
     .help = "прогоны на логическом ЦП N (только на нём)",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         // Zero is a valid CPU number here, unlike the counts above; the optional tells it from no
         // --cpu. Whether such a CPU exists is not checked at this point.
         if (const auto cpu = parseNumber<int>(value); cpu && *cpu >= 0) {
             read.options.cpu = *cpu;
             return CommandLineCheck::good();
         }
         return CommandLineCheck::bad("--cpu: нужен номер логического ЦП, а не " +
                                      quotedArgument(value));
     }},
    {.name = "each-cpu",
     .help = "по откалиброванному прогону на каждом ЦП по очереди, доля\n"
             "каждой оценки от лучшего ЦП и доля времени, которую тесты\n"
             "провели на своём ЦП; в Quorvel.txt не записывается",
     .take = [](OptionsRead& read, const char*) -> CommandLineCheck {
         read.options.eachCpu = true;
         return CommandLineCheck::good();
     }},
    {.name = "threads",
     .value = "N|all",
     .help = "три теста в N потоках сразу (all — по потоку на каждый ЦП),\n"
             "каждый на своём ЦП, после одиночного прогона, задающего k;\n"
             "оценки потоков, доля времени каждого на своём ЦП, их сумма\n"
             "и эффективность масштабирования; в Quorvel.txt не записывается",
     .take = [](OptionsRead& read, const char* value) -> CommandLineCheck {
         if (std::string_view(value) == "all") {
             read.options.threads = kAllCpus;
             return CommandLineCheck::good();
         }
         // A typed 0 must be refused, because kAllCpus is 0 and it would otherwise quietly mean
         // "all".
         if (const auto count = parseNumber<unsigned>(value); count && *count > 0) {
             read.options.threads = *count;
             return CommandLineCheck::good();
         }
         return CommandLineCheck::bad("--threads: нужно число потоков от 1 или all, а не " +
                                      quotedArgument(value));
     }},
    {.name = "help",
     .letter = 'h',
     .help = "эта справка",
     .take = [](OptionsRead& read, const char*) -> CommandLineCheck {
         // Reading goes on after this, so a bad option later on the line still makes the check
         // bad, with help already set. The short form works because shortOptions adds the bare
         // letter; with no colon after it, a lettered row cannot receive a value through its short
         // form.
         read.options.help = true;
         return CommandLineCheck::good();
     }},
    {.name = "version",
     .help = "версия программы",
     .take = [](OptionsRead& read, const char*) -> CommandLineCheck {
         read.options.version = true;
         return CommandLineCheck::good();
     }},
};

}  // namespace

// The span views a constant array that lives as long as the program, so the row pointers from
// optionOf and the names handed to getopt_long stay valid.
std::span<const RunOption> runOptions() {
    return kRunOptions;
}
