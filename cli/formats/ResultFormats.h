#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/formats/Format.h"
#include "cli/formats/OutputFormat.h"
#include "result/Result.h"

// The formats of a finished run's result, which --format chooses from by name. A new format is
// a file in cli/formats/ with a function of the Format form and its row in ResultFormats.cpp;
// --format's value, its message and the usage follow from the table.
struct ResultFormat {
    OutputFormat format;
    Format<Result> print;
    bool forPrograms;             // printed in UTF-8 whatever the terminal's character set
    std::string_view about = {};  // what the usage says of it beside its name
};

// In the order that the usage names them; the first is the default.
std::span<const ResultFormat> resultFormats();

// The row of format; the default's for a format that the table does not hold.
const ResultFormat& resultFormat(OutputFormat format);

std::optional<OutputFormat> formatNamed(std::string_view name);

// The formats' names as a Russian list, "text, json или prometheus"; withAbout puts what the
// usage says of each in parentheses after its name.
std::string formatNames(bool withAbout = false);
