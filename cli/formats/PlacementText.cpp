#include "cli/formats/PlacementText.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/formats/NumberText.h"
#include "common/TextTable.h"
#include "result/Warnings.h"

namespace {

// The kernels by the width of their data, as the window's captions end, a line each.
constexpr const char* kLegend =
    "32 бита — ALU (целочисленные вычисления),\n"
    "64 бита — FPU (вычисления с плавающей точкой),\n"
    "48 бит — вычисления с плавающей точкой в ALU.";

// The CPU or the row's name in 14 characters, then each value right-aligned in 10, under a
// row of heads.
TextTable labelledTable(std::vector<std::string> heads) {
    TextTable table{.columns = {{Align::Left, 14}}};
    table.columns.resize(heads.size() + 1, {Align::Right, 10, ""});
    heads.insert(heads.begin(), "ЦП");
    table.rows.push_back(std::move(heads));
    return table;
}

// A row of three values after its label; a missing value is a dash.
template <typename Value, typename Text>
std::vector<std::string> cells(std::string label, const std::array<Value, 3>& values, Text text) {
    std::vector<std::string> texts{std::move(label)};
    for (const Value& value : values) texts.push_back(value ? text(*value) : std::string("—"));
    return texts;
}

std::string scoreText(std::int64_t score) {
    return std::to_string(score);
}

std::string ratioText(double ratio) {
    return fixed(ratio, 2);
}

// The lowest share of its CPU that a kernel of the row got, marked below the threshold; the
// blank after an unmarked share keeps the per cent signs of a column in line.
std::string cpuShareText(const std::optional<double>& share) {
    if (!share) return "— ";
    return fixed(*share * 100, 1) + " %" + (*share < kCpuShareMinimum ? "*" : " ");
}

// A CPU and the lowest share of it that one of its kernels got.
struct CpuShare {
    int cpu;
    std::optional<double> share;
};

// The legend of the share's column and, for the CPUs whose kernels did not have them to
// themselves, a line that names them and says what it means for the scores.
void printCpuShares(std::ostream& out, const std::vector<CpuShare>& rows, const char* distorted,
                    std::size_t lineWidth) {
    std::string cpus;
    double lowest = 1;
    for (const CpuShare& row : rows)
        if (row.share && *row.share < kCpuShareMinimum) {
            cpus += (cpus.empty() ? "" : ", ") + std::to_string(row.cpu);
            lowest = std::min(lowest, *row.share);
        }
    out << wrappedText("Доля ЦП — наименьшая доля своего времени, которую тест провёл на своём ЦП.",
                       lineWidth);
    if (cpus.empty()) return;
    const std::string threshold = fixed(kCpuShareMinimum * 100, 0) + " %";
    out << wrappedText("* — меньше " + threshold + ": на этом ЦП работали и другие задачи.\n\n" +
                           "Внимание: ЦП " + cpus + " делили с другими задачами: тест получил от " +
                           fixed(lowest * 100, 1) + " % времени ЦП (порог: не меньше " + threshold +
                           "); " + distorted + ".",
                       lineWidth);
}

constexpr const char* kNotLogged = "В Quorvel.txt не записано: он хранит одиночные прогоны.";

}  // namespace

void printPerCpuText(std::ostream& out, const Result& result, std::size_t lineWidth) {
    out << "Оценки на каждом ЦП и их доля от лучшего ЦП:\n\n";
    TextTable table = labelledTable({std::string(kKernelNames[0].heading), "доля",
                                     std::string(kKernelNames[1].heading), "доля",
                                     std::string(kKernelNames[2].heading), "доля", "Доля ЦП"});
    std::vector<CpuShare> shares;
    for (const CpuRun& run : *result.perCpu) {
        std::vector<std::string> row{std::to_string(run.cpu)};
        for (std::size_t i = 0; i < kKernels.size(); ++i) {
            row.push_back(scoreText(run.scores[i]));
            row.push_back(ratioText(run.shareOfBest[i]));
        }
        row.push_back(cpuShareText(run.cpuTimeShare));
        table.rows.push_back(std::move(row));
        shares.push_back({run.cpu, run.cpuTimeShare});
    }
    out << table.text() << '\n' << wrappedText(kLegend, lineWidth);
    printCpuShares(out, shares, "их оценки и доли от лучшего занижены", lineWidth);
    out << wrappedText(kNotLogged, lineWidth);
}

void printThreadsText(std::ostream& out, const Result& result, std::size_t lineWidth) {
    const ThreadsRun& threads = *result.threads;
    std::string head = "Потоков: " + std::to_string(threads.count) +
                       ", k = " + std::to_string(threads.k) + ", каждый на своём ЦП";
    if (threads.interrupted) head += "; прервано, показано то, что закончилось";
    out << wrappedText(head, lineWidth) << '\n';
    TextTable table =
        labelledTable({std::string(kKernelNames[0].heading), std::string(kKernelNames[1].heading),
                       std::string(kKernelNames[2].heading), "Доля ЦП"});
    std::vector<CpuShare> shares;
    for (const ThreadScores& thread : threads.perThread) {
        table.rows.push_back(cells(std::to_string(thread.cpu), thread.scores, scoreText));
        table.rows.back().push_back(cpuShareText(thread.cpuTimeShare));
        shares.push_back({thread.cpu, thread.cpuTimeShare});
    }
    table.rows.emplace_back();
    table.rows.push_back(cells("Сумма", threads.sum, scoreText));
    table.rows.push_back({"Один поток", scoreText(threads.single[0]), scoreText(threads.single[1]),
                          scoreText(threads.single[2])});
    table.rows.push_back(cells("Эффективность", threads.efficiency, ratioText));
    out << table.text() << '\n'
        << wrappedText(kLegend, lineWidth)
        << wrappedText(
               "Эффективность — сумма, делённая на число потоков и на оценку одного "
               "потока при том же k, измеренную перед ними; 1.00 — потоки не мешают друг "
               "другу.",
               lineWidth);
    printCpuShares(out, shares, "их оценки, сумма и эффективность занижены", lineWidth);
    out << wrappedText(kNotLogged, lineWidth);
}
