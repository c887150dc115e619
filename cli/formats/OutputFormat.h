#pragma once

#include <string_view>

// A format of the result, known by its name for --format; ResultFormats.h says what each one
// prints. The three that the program itself chooses have names here: the text report by
// default, the JSON of --json and --output, the metrics of --push.
class OutputFormat {
public:
    static const OutputFormat Text, Json, Prometheus;

    constexpr explicit OutputFormat(std::string_view name) : name_(name) {}
    constexpr std::string_view name() const { return name_; }
    constexpr bool operator==(const OutputFormat&) const = default;

private:
    std::string_view name_;
};

inline constexpr OutputFormat OutputFormat::Text{"text"};
inline constexpr OutputFormat OutputFormat::Json{"json"};
inline constexpr OutputFormat OutputFormat::Prometheus{"prometheus"};
