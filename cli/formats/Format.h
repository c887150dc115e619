#pragma once

#include <cstddef>
#include <string>

// What a text for a person may take up and what it leaves out; the formats that programs read
// ignore it.
struct TextLayout {
    std::size_t columns = 80;  // the terminal's width in characters
    bool blocks = true;        // bars may be drawn with block characters, else with '#'
    bool warnings = true;      // the lines about conditions that can distort the scores
};

// Every format has this form: a document in (a result, the runs of a results file, a fleet),
// its whole text out, each line ending in '\n'. Where the text goes, and in which character
// set, is for whoever prints it (cli/delivery/).
template <class Document>
using Format = std::string (*)(const Document& document, const TextLayout& layout);
