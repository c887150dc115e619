#pragma once

#include <string>

#include "BenchmarkRun.h"

// The results file: every accepted run appends one five-line record, in Windows-1251 with
// CR LF line ends:
//   Тест выполнен: <date> <time>
//   Скорость арефметичесцих вычислений (32-битные вычисления): <integer score>
//   Скорость вычислений с плавающей точкой (64-битные вычисления): <double score>
//   Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): <48-bit score>
//   <one space>
// The file is only ever appended to, never read, truncated or replaced.

inline constexpr const char* kResultsFileName = "Quorvel.txt";

struct AppendStatus {
    enum class Outcome { Written, OpenFailed, EncodingFailed, WriteFailed, ShortWrite };
    Outcome outcome = Outcome::Written;
    int error = 0;  // the errno of a failed call
    bool written() const { return outcome == Outcome::Written; }
    std::string message() const;  // why nothing, or not all, was written
};

// Date and time of a record as the user's regional settings write them: the short date
// pattern (month/day/two-digit year where the locale gives none) and the time of day.
struct RecordStamp {
    std::string date, time;  // in UTF-8
};

// Reads the wall clock twice, date first, formatting each in the LC_TIME locale of the
// environment.
RecordStamp localStamp();

// The record's bytes, ready to append; a character with no Windows-1251 form is transliterated
// or written as "?". Throws std::runtime_error when the system has no such conversion or a
// text is not valid UTF-8.
std::string formatRecord(const RecordStamp& stamp, const std::string& integerScore,
                         const std::string& doubleScore, const std::string& real48Score);

// Appends one record to `path` (created with mode 0666 less the umask when missing) in a single
// write on an O_APPEND descriptor, so that two programs appending at once never interleave
// their records.
AppendStatus appendRecord(const std::string& path, const RecordStamp& stamp,
                          const std::string& integerScore, const std::string& doubleScore,
                          const std::string& real48Score);

// The run's log: appends to "Quorvel.txt" in the current directory and keeps the status of
// the last append for whoever wants to report it.
class ResultsFile : public RunLog {
public:
    explicit ResultsFile(std::string path = kResultsFileName) : path_(std::move(path)) {}
    void append(const std::string& integerScore, const std::string& doubleScore,
                const std::string& real48Score) override;
    const AppendStatus& lastStatus() const { return lastStatus_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    AppendStatus lastStatus_;
};
