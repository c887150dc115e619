#include "cli/formats/PlacementText.h"
#include "cli/formats/NumberText.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The kernels by the width of their data, as the window's captions end.
constexpr const char* kLegend =
    "32 бита — ALU (целочисленные вычисления), 64 бита — FPU (вычисления с плавающей точкой),\n"
    "48 бит — вычисления с плавающей точкой в ALU.\n";
constexpr int kLabel = 14;
constexpr int kColumn = 10;

// Pads by characters; the labels are Cyrillic UTF-8.
std::string pad(const std::string& text, int width, bool left) {
    int length = 0;
    for (const char c : text) length += (c & 0xC0) != 0x80;
    const std::string spaces(static_cast<std::size_t>(width > length ? width - length : 0), ' ');
    return left ? spaces + text : text + spaces;
}

void row(std::ostream& out, const std::string& label, const std::vector<std::string>& cells) {
    out << pad(label, kLabel, false);
    for (const std::string& cell : cells) out << pad(cell, kColumn, true);
    out << '\n';
}

template <typename Value, typename Text>
std::vector<std::string> cells(const std::array<Value, 3>& values, Text text) {
    std::vector<std::string> texts;
    for (const Value& value : values) texts.push_back(value ? text(*value) : std::string("—"));
    return texts;
}

std::string scoreText(std::int64_t score) {
    return std::to_string(score);
}

std::string ratioText(double ratio) {
    return fixed(ratio, 2);
}

}  // namespace

void printPerCpuReport(std::ostream& out, const Result& result) {
    out << "Оценки на каждом ЦП и их доля от лучшего ЦП:\n\n";
    row(out, "ЦП",
        {std::string(kScoreHeads[0]), "доля", std::string(kScoreHeads[1]), "доля",
         std::string(kScoreHeads[2]), "доля"});
    for (const CpuRun& run : *result.perCpu) {
        std::vector<std::string> line;
        for (std::size_t i = 0; i < 3; ++i) {
            line.push_back(scoreText(run.scores[i]));
            line.push_back(ratioText(run.shareOfBest[i]));
        }
        row(out, std::to_string(run.cpu), line);
    }
    out << '\n' << kLegend << "В Quorvel.txt не записано: он хранит одиночные прогоны.\n";
}

void printThreadsReport(std::ostream& out, const Result& result) {
    const ThreadsRun& threads = *result.threads;
    out << "Потоков: " << threads.count << ", k = " << threads.k << ", каждый на своём ЦП";
    if (threads.interrupted) out << "; прервано, показано то, что закончилось";
    out << "\n\n";
    row(out, "ЦП",
        {std::string(kScoreHeads[0]), std::string(kScoreHeads[1]), std::string(kScoreHeads[2])});
    for (const ThreadScores& thread : threads.perThread)
        row(out, std::to_string(thread.cpu), cells(thread.scores, scoreText));
    out << '\n';
    row(out, "Сумма", cells(threads.sum, scoreText));
    row(out, "Один поток",
        {scoreText(threads.single[0]), scoreText(threads.single[1]), scoreText(threads.single[2])});
    row(out, "Эффективность", cells(threads.efficiency, ratioText));
    out << '\n'
        << kLegend
        << "Эффективность — сумма, делённая на число потоков и на оценку одного потока\n"
           "при том же k, измеренную перед ними; 1.00 — потоки не мешают друг другу.\n"
        << "В Quorvel.txt не записано: он хранит одиночные прогоны.\n";
}
