/*
 * Turns the command line into CliOptions and builds the help text. parseOptions walks argv with
 * getopt_long, checks values as they arrive and returns at the first fault with a message in
 * parsed.error, so the options count only when parsed.ok() holds. Rules that span several options
 * wait for the end of the loop: the default format, stray arguments and conflicts over placement.
 * getopt keeps its position in globals (optind, optarg, optopt), so two parses must not overlap in
 * time.
 */
#include "cli/Options.h"

#include <getopt.h>

#include "bench/ReferenceProcessors.h"
#include "cli/delivery/PushGateway.h"
#include "common/ParseNumber.h"
#include "common/Quoted.h"

namespace {

// Options with only a long form start at 256, above the character codes, so that what getopt_long
// returns for them cannot be confused with a short option's letter or with its '?' and ':'
// results. kHelp is 'h' itself, which brings -h and --help to the same case.
enum RunOption : int {
    kHelp = 'h',
    kReference = 256,
    kJson,
    kNoLog,
    kRepeat,
    kVersion,
    kFormat,
    kPush,
    kHostName,
    kOutput,
    kQuiet,
    kCpu,
    kEachCpu,
    kThreads,
};

// The null third field makes getopt_long return the fourth, the code that parseOptions switches
// on. The row of nulls ends the table. A new option needs a code above, a row here, a case in
// parseOptions and its lines in usage().
constexpr option kLongOptions[] = {
    {"reference", required_argument, nullptr, kReference},
    {"json", no_argument, nullptr, kJson},
    {"no-log", no_argument, nullptr, kNoLog},
    {"repeat", required_argument, nullptr, kRepeat},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"format", required_argument, nullptr, kFormat},
    {"push", required_argument, nullptr, kPush},
    {"host-name", required_argument, nullptr, kHostName},
    {"output", required_argument, nullptr, kOutput},
    {"quiet", no_argument, nullptr, kQuiet},
    {"cpu", required_argument, nullptr, kCpu},
    {"each-cpu", no_argument, nullptr, kEachCpu},
    {"threads", required_argument, nullptr, kThreads},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes getopt_long tell a missing value from an unknown option.
constexpr const char* kShortOptions = ":h";

// getopt_long accepts any unambiguous abbreviation; this names the options that an ambiguous
// one could mean.
std::string candidates(std::string_view argument) {
    // Cuts the name out from between the dashes and the value: in --re=5 the '=' is at 4, so
    // substr(2, 2) gives "re". Without '=' the count is huge and substr stops at the end of the
    // text. The argument must have at least two characters, which unknownOption's test for "--"
    // ensures.
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::string found;
    for (const option& o : kLongOptions) {
        // The closing row is skipped first because a string_view must not be made from a null
        // name.
        if (o.name == nullptr || std::string_view(o.name).substr(0, name.size()) != name) continue;
        found += (found.empty() ? "--" : ", --") + std::string(o.name);
    }
    // A comma proves at least two matches: --re gives "--reference, --repeat". A lone match is no
    // ambiguity, so the result is empty and unknownOption goes on to its other explanations.
    return found.find(',') != std::string::npos ? found : std::string();
}

// Tells apart the faults that getopt_long reports alike as '?'. shortOption is optopt: the letter
// of an unknown short option, 0 for a long one that is unknown or ambiguous, and the option's own
// code when a value was given to one that takes none, as in --json=1.
std::string unknownOption(std::string_view argument, int shortOption) {
    if (!argument.starts_with("--"))
        return "неизвестный параметр «-" + std::string(1, static_cast<char>(shortOption)) + "»";
    const std::string meant = candidates(argument);
    if (!meant.empty())
        return "неоднозначный параметр " + quotedArgument(argument) + " (" + meant + ")";
    if (shortOption != 0)
        return "параметр " + quotedArgument(argument.substr(0, argument.find('='))) +
               " не принимает значения";
    return "неизвестный параметр " + quotedArgument(argument);
}

// The match is exact, so "JSON" is refused. The words must agree with formatName, whose result is
// quoted to the user.
std::optional<OutputFormat> formatNamed(std::string_view name) {
    if (name == "text") return OutputFormat::Text;
    if (name == "json") return OutputFormat::Json;
    if (name == "prometheus") return OutputFormat::Prometheus;
    return std::nullopt;
}

const char* formatName(OutputFormat format) {
    switch (format) {
        case OutputFormat::Text:
            return "text";
        case OutputFormat::Json:
            return "json";
        case OutputFormat::Prometheus:
            return "prometheus";
    }
    // The cases above all return, so only a value outside them gets here. Having no default lets
    // the compiler warn about an enumerator without a case.
    return "";
}

// --json and --format may repeat one choice, never make two.
std::string chooseFormat(std::optional<OutputFormat>& chosen, OutputFormat format) {
    // An empty result means that the choice stands. As chosen is empty until an option sets it,
    // --format text --json is a conflict although text is the default, while --json --format json
    // passes.
    if (chosen && *chosen != format)
        return std::string("выбраны два формата вывода: «") + formatName(*chosen) + "» и «" +
               formatName(format) + "»";
    chosen = format;
    return {};
}

// --cpu, --each-cpu and --threads each say where the kernels run, and the last two make runs
// of their own kind.
std::string placementConflict(const CliOptions& options) {
    // Each option counts as 0 or 1, so --cpu 2 --threads 4 makes 2 and is refused.
    const int chosen =
        int{options.cpu.has_value()} + int{options.eachCpu} + int{options.threads.has_value()};
    if (chosen > 1) return "--cpu, --each-cpu и --threads исключают друг друга";
    // At most one of the three is set by now, so the message can name --threads whenever eachCpu
    // is false. --cpu does go with --repeat, and --repeat 1 goes with any of them, since the value
    // is tested and not the option's presence.
    if (options.repeat > 1 && (options.eachCpu || options.threads))
        return std::string(options.eachCpu ? "--each-cpu" : "--threads") +
               " не сочетается с --repeat";
    return {};
}

}  // namespace

std::optional<std::size_t> findReference(std::string_view text) {
    // Text that parses as a number is an index and is not tried as a name, so one past the end
    // gives nullopt at once.
    if (const auto index = parseNumber<std::size_t>(text))
        return *index < kReferenceProcessors.size() ? index : std::nullopt;
    for (std::size_t i = 0; i < kReferenceProcessors.size(); ++i)
        if (kReferenceProcessors[i].name == text) return i;
    return std::nullopt;
}

// GNU getopt may reorder argv, moving words that are not options to the end, so options after a
// stray word are still read. argv[0] is passed over as the program's name.
ParsedOptions parseOptions(int argc, char* argv[]) {
    ParsedOptions parsed;
    CliOptions& options = parsed.options;
    std::optional<OutputFormat> format;
    opterr = 0;  // the messages below replace getopt's own
    optind = 0;  // a full restart of getopt, for a second command line in the same process
    for (;;) {
        const int id = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (id == -1) break;
        // For a long option the element just consumed is the one at fault.
        const std::string_view argument = argv[optind - 1];
        switch (id) {
            case kReference:
                // A good value leaves the switch by break and the loop goes on; a bad one drops to
                // the error below. --format, --repeat, --cpu and --threads are built the same way.
                if (const auto index = findReference(optarg)) {
                    options.reference = *index;
                    break;
                }
                parsed.error = "--reference: нет эталонного процессора " + quotedArgument(optarg) +
                               " (номер от 0 до 3 или точное название)";
                return parsed;
            case kJson:
                parsed.error = chooseFormat(format, OutputFormat::Json);
                if (!parsed.ok()) return parsed;
                break;
            case kFormat:
                if (const auto named = formatNamed(optarg)) {
                    parsed.error = chooseFormat(format, *named);
                    if (!parsed.ok()) return parsed;
                    break;
                }
                parsed.error = "--format: нет формата " + quotedArgument(optarg) +
                               " (text, json или prometheus)";
                return parsed;
            case kPush:
                // An empty text from pushUrlProblem accepts the URL.
                if (const std::string problem = pushUrlProblem(optarg); !problem.empty()) {
                    parsed.error = "--push: " + problem;
                    return parsed;
                }
                options.push = optarg;
                break;
            case kHostName:
                // getopt_long ensures that a required value is present, so optarg is not null, but
                // --host-name= still gives an empty one.
                if (*optarg == '\0') {
                    parsed.error = "--host-name: имя не может быть пустым";
                    return parsed;
                }
                options.hostName = optarg;
                break;
            case kOutput:
                if (*optarg == '\0') {
                    parsed.error = "--output: нужно имя файла";
                    return parsed;
                }
                options.output = optarg;
                break;
            case kNoLog:
                options.log = false;
                break;
            case kRepeat:
                // Zero parses as a number and needs its own test. The upper bound in the message
                // is the largest 32-bit unsigned.
                if (const auto count = parseNumber<unsigned>(optarg); count && *count > 0) {
                    options.repeat = *count;
                    break;
                }
                parsed.error = "--repeat: нужно целое число от 1 до 4294967295, а не " +
                               quotedArgument(optarg);
                return parsed;
            case kCpu:
                // Here 0 is valid, unlike in the counts. Whether the machine has such a CPU is not
                // checked at this point.
                if (const auto cpu = parseNumber<int>(optarg); cpu && *cpu >= 0) {
                    options.cpu = *cpu;
                    break;
                }
                parsed.error = "--cpu: нужен номер логического ЦП, а не " + quotedArgument(optarg);
                return parsed;
            case kEachCpu:
                options.eachCpu = true;
                break;
            case kThreads:
                // The string_view compares characters, where == on the bare pointer would compare
                // addresses. kAllCpus is stored in place of a count.
                if (std::string_view(optarg) == "all") {
                    options.threads = kAllCpus;
                    break;
                }
                if (const auto count = parseNumber<unsigned>(optarg); count && *count > 0) {
                    options.threads = *count;
                    break;
                }
                parsed.error =
                    "--threads: нужно число потоков от 1 или all, а не " + quotedArgument(optarg);
                return parsed;
            case kHelp:
                // Parsing goes on after --help, so a later fault on the line still gives an error.
                options.help = true;
                break;
            case kVersion:
                options.version = true;
                break;
            case kQuiet:
                options.quiet = true;
                break;
            // Only long options take a value here, so argument is the option itself, such as --cpu
            // at the end of the line.
            case ':':
                parsed.error = "параметру " + quotedArgument(argument) + " нужно значение";
                return parsed;
            default:
                parsed.error = unknownOption(argument, optopt);
                return parsed;
        }
    }
    // The default is filled in only now, so that chooseFormat can tell an explicit text from no
    // choice.
    options.format = format.value_or(OutputFormat::Text);
    // What is left from optind on is not an option, words after a bare -- included; the first one
    // is named.
    if (optind < argc) parsed.error = "лишний аргумент " + quotedArgument(argv[optind]);
    // Checked after the loop because the options may come in any order, and only if nothing failed
    // before, which keeps the earlier message.
    if (parsed.ok()) parsed.error = placementConflict(options);
    return parsed;
}

std::string usage() {
    std::string text =
        "Использование: quorvel-cli [ПАРАМЕТРЫ]\n"
        "       quorvel-cli history [--json] [--last N] [ФАЙЛ]\n"
        "       quorvel-cli compare [--fail-if-slower ПРОЦЕНТ] A.json B.json\n"
        "       quorvel-cli report [--json] ФАЙЛ...\n"
        "Тест производительности ЦП Quorvel в консоли: откалиброванный прогон трёх тестов,\n"
        "сравнение с эталонным процессором и запись результата в Quorvel.txt в текущем "
        "каталоге.\n"
        "\n"
        "  --reference N|ИМЯ  эталонный процессор, номер или точное название (по умолчанию 0):\n";
    // The numbers shown are the indices that findReference accepts, so the list follows the table
    // by itself. The range in parseOptions' message for --reference is written out and has to be
    // changed by hand.
    for (std::size_t i = 0; i < kReferenceProcessors.size(); ++i)
        text += "                       " + std::to_string(i) + "  " +
                std::string(kReferenceProcessors[i].name) + "\n";
    // Fixed text, tied to the code only by hand: the options must agree with kLongOptions and the
    // exit codes with ExitStatus.
    text +=
        "  --json             результат одним объектом JSON на стандартный вывод\n"
        "                     (то же, что --format json)\n"
        "  --format ФОРМАТ    что выводится на стандартный вывод: text (по умолчанию), json\n"
        "                     или prometheus (текстовый формат Prometheus 0.0.4)\n"
        "  --output ФАЙЛ      кроме того, записать результат в JSON в ФАЙЛ (целиком или никак);\n"
        "                     заменяется только обычный файл: ссылка, устройство, канал\n"
        "                     или каталог не трогаются, код 6\n"
        "  --push URL         кроме того, отправить результат в Prometheus Pushgateway по URL\n"
        "                     (PUT URL/metrics/job/quorvel/instance/ИМЯ_УЗЛА)\n"
        "  --host-name ИМЯ    имя узла в результате и в Pushgateway (по умолчанию имя машины)\n"
        "  --no-log           не добавлять запись в Quorvel.txt\n"
        "  --repeat N         N принятых прогонов подряд, каждый записывается; k выбирает\n"
        "                     первый, остальные идут с тем же k; затем медиана, минимум,\n"
        "                     максимум и коэффициент вариации каждой оценки,\n"
        "                     от 6 прогонов — 95 % доверительный интервал медианы\n"
        "  --quiet            без строк о том, что могло исказить оценки\n"
        "  --cpu N            прогоны на логическом ЦП N (только на нём)\n"
        "  --each-cpu         по откалиброванному прогону на каждом ЦП по очереди, доля\n"
        "                     каждой оценки от лучшего ЦП и доля времени, которую тесты\n"
        "                     провели на своём ЦП; в Quorvel.txt не записывается\n"
        "  --threads N|all    три теста в N потоках сразу (all — по потоку на каждый ЦП),\n"
        "                     каждый на своём ЦП, после одиночного прогона, задающего k;\n"
        "                     оценки потоков, доля времени каждого на своём ЦП, их сумма\n"
        "                     и эффективность масштабирования; в Quorvel.txt не записывается\n"
        "  -h, --help         эта справка\n"
        "  --version          версия программы\n"
        "\n"
        "Команды (quorvel-cli КОМАНДА --help — подробнее):\n"
        "  history            прогоны из Quorvel.txt: оценки, полосы и изменение от первого\n"
        "                     к последнему; повреждённые записи пропускаются с номером строки\n"
        "  compare            два результата --json: медианы, B/A и вывод «B быстрее»,\n"
        "                     «B медленнее» или «нет значимой разницы» (U-критерий\n"
        "                     Манна — Уитни, 5 %, от 5 прогонов с каждой стороны)\n"
        "  report             результаты многих машин (--json, --output) одной таблицей: по\n"
        "                     строке на узел, доля от медианы парка, отстающие отмечены\n"
        "\n"
        "Каждая оценка, умноженная на 10^5, даёт число операций в секунду; больше — лучше.\n"
        "Коды возврата:\n"
        "  0        готово (предупреждения допускаются)\n"
        "  1        ошибка вычислений с плавающей точкой\n"
        "  2        неверная командная строка\n"
        "  3        тест не выполнил заданную работу, результата нет\n"
        "  4        compare: замедление больше, чем допускает --fail-if-slower\n"
        "  5        файл, который нужно прочитать, не читается или не тот\n"
        "  6        стандартный вывод потерян или --output не обычный файл\n"
        "  7        compare: --fail-if-slower не проверить, мало прогонов\n"
        "  8        --threads: система не дала запустить все потоки, оценок нет\n"
        "  130, 143 прервано сигналом SIGINT или SIGTERM\n";
    return text;
}
