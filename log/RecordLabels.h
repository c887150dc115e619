#pragma once

#include <array>
#include <string_view>

// The texts of a record's lines in the results file, in UTF-8: what RecordFile writes before
// the date and the scores, and what LineSplitter and RecordParser look for.
inline constexpr std::string_view kRecordHeader = "Тест выполнен: ";
inline constexpr std::array<std::string_view, 3> kScoreLabels{
    "Скорость арефметичесцих вычислений (32-битные вычисления): ",
    "Скорость вычислений с плавающей точкой (64-битные вычисления): ",
    "Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): ",
};
inline constexpr std::string_view kRecordClosingLine = " ";
