#pragma once

#include <string>

#include "bench/BenchmarkRun.h"
#include "log/AppendStatus.h"

// The results file: every accepted run appends one five-line record, in Windows-1251 with
// CR LF line ends:
//   Тест выполнен: <date> <time>
//   Скорость арефметичесцих вычислений (32-битные вычисления): <integer score>
//   Скорость вычислений с плавающей точкой (64-битные вычисления): <double score>
//   Скорость вычислений с плавающей точкой в ALU (48-битные вычисления): <48-bit score>
//   <one space>
// An append adds one whole record or leaves the file as it was, and only ever adds: what was
// there before is never shortened or replaced.

inline constexpr const char* kResultsFileName = "Quorvel.txt";

// Date and time of a record as the user's regional settings write them: the short date
// pattern and the time of day. Where the locale gives no pattern, or its text for a field has
// characters that Windows-1251 lacks, that field takes the C locale's form (month/day/two-digit
// year; hours, minutes and seconds with colons), so that every record keeps its date and time.
struct RecordStamp {
    std::string date, time;  // in UTF-8
};

// Reads the wall clock twice, date first, formatting each in the LC_TIME locale named
// (by default the environment's).
RecordStamp localStamp(const std::string& timeLocale = "");

// The record's bytes, ready to append; a character with no Windows-1251 form is transliterated
// or written as "?". Throws std::runtime_error when the system has no such conversion or a
// text is not valid UTF-8.
std::string formatRecord(const RecordStamp& stamp, const std::string& integerScore,
                         const std::string& doubleScore, const std::string& real48Score);

// Appends one record to `path`, created with mode 0666 less the umask when missing:
// - only to a regular file, opened without blocking (a FIFO without a reader would hang);
// - under an exclusive flock(), waited for a few seconds at most, so that Quorvel's writers
//   take turns and never interleave their records; once locked, the descriptor must still be
//   the file that the name points to, or the file is opened again;
// - a failed or short write cuts the file back to its length before this append, and a file
//   that this append created and could fill with nothing is removed again;
// - a record reported as written has reached the disk (fdatasync).
AppendStatus appendRecord(const std::string& path, const RecordStamp& stamp,
                          const std::string& integerScore, const std::string& doubleScore,
                          const std::string& real48Score);

// The run's log: appends to "Quorvel.txt" in the current directory and keeps the status of
// the last append for whoever wants to report it.
class RecordFile : public RunLog {
public:
    explicit RecordFile(std::string path = kResultsFileName) : path_(std::move(path)) {}
    void append(const std::string& integerScore, const std::string& doubleScore,
                const std::string& real48Score) override;
    const AppendStatus& lastStatus() const { return lastStatus_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    AppendStatus lastStatus_;
};
