#include "common/TextTable.h"

#include <algorithm>
#include <string_view>

#include "common/TextColumns.h"

namespace {

// Each column's longest cell or its minimum, before any fitting.
std::vector<std::size_t> naturalWidths(const TextTable& table) {
    std::vector<std::size_t> widths;
    for (const TextColumn& column : table.columns) widths.push_back(column.minimum);
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], characters(row[c]));
    return widths;
}

// The columns of one of a row's lines: all of them, or the first or second half of a row that
// stands on two lines.
struct ColumnRange {
    std::size_t first, last;
    bool holds(std::size_t column) const { return column >= first && column < last; }
};

std::size_t lineLength(const std::vector<TextColumn>& columns,
                       const std::vector<std::size_t>& widths, ColumnRange span) {
    std::size_t length = 0;
    for (std::size_t c = span.first; c < span.last; ++c)
        length += widths[c] + (c > 0 ? characters(columns[c].separator) : 0);
    return length;
}

std::size_t roomBeside(const std::vector<TextColumn>& columns,
                       const std::vector<std::size_t>& widths, ColumnRange span, std::size_t column,
                       std::size_t lineWidth, std::size_t narrowest) {
    const std::size_t others = lineLength(columns, widths, span) - widths[column];
    return std::max(lineWidth > others ? lineWidth - others : 0, narrowest);
}

// Where the piece after start ends: at the next separator, though not where what follows the
// separator's blank is a dash or a per cent sign, which belong to the word before them.
std::size_t pieceEnd(std::string_view text, std::string_view separator, std::size_t start) {
    std::size_t next = text.find(separator, start + 1);
    while (next != std::string_view::npos &&
           (text.substr(next + 1).starts_with("—") || text.substr(next + 1).starts_with('%')))
        next = text.find(separator, next + 1);
    return std::min(next, text.size());
}

// Narrows the span's columns in the table's order until its line fits, and gives the wrapped
// column, if the span holds it, the room that is left; the length the line then comes to.
std::size_t fit(const TextTable& table, std::vector<std::size_t>& widths, ColumnRange span,
                std::size_t lineWidth) {
    std::size_t length = lineLength(table.columns, widths, span);
    for (const auto& [column, minimum] : table.shortening) {
        if (length <= lineWidth) break;
        if (!span.holds(column)) continue;
        const std::size_t spare = widths[column] > minimum ? widths[column] - minimum : 0;
        const std::size_t give = std::min(length - lineWidth, spare);
        widths[column] -= give;
        length -= give;
    }
    if (table.wrapping && span.holds(table.wrapping->column)) {
        std::size_t& width = widths[table.wrapping->column];
        width = std::min(width, roomBeside(table.columns, widths, span, table.wrapping->column,
                                           lineWidth, table.wrapping->narrowest));
        length = lineLength(table.columns, widths, span);
    }
    return length;
}

std::string cut(std::string_view text, std::size_t width, Cut where) {
    return where == Cut::Middle ? shortenMiddle(text, width) : shorten(text, width);
}

// Splits text into lines at the given separator, which begins the next line without its
// leading blank: the first line of at most width characters, the later ones of at most later.
// A piece longer than its line alone stands whole on a line of its own where `whole` holds;
// otherwise the split fails, and is empty.
std::vector<std::string> wrapAt(std::string_view text, std::string_view separator,
                                std::size_t width, std::size_t later, bool whole) {
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    const auto limit = [&] { return lines.size() == 1 ? width : later; };
    while (start < text.size()) {
        const std::size_t next = pieceEnd(text, separator, start);
        std::string_view piece = text.substr(start, next - start);
        std::string& line = lines.back();
        if (line.empty()) {
            line = piece;
        } else if (characters(line) + characters(piece) <= limit()) {
            line += piece;
        } else {
            if (piece.starts_with(' ')) piece.remove_prefix(1);
            lines.emplace_back(piece);
        }
        if (!whole && characters(lines.back()) > limit()) return {};
        start = next;
    }
    return lines;
}

std::size_t less(std::size_t width, std::size_t by) {
    return width > by ? width - by : 0;
}

// The separators in their order, so that what the first one sets apart stays whole wherever
// it fits: " (" before " " keeps "(64 бита):" on a line of its own, rather than a line that
// ends in "(64".
std::vector<std::string> wrap(const std::string& text, const std::vector<std::string>& separators,
                              std::size_t width) {
    for (const std::string& separator : separators)
        if (auto lines = wrapAt(text, separator, width, width, false); !lines.empty()) return lines;
    return {text};
}

}  // namespace

std::size_t TextTable::room(std::size_t column, std::size_t lineWidth,
                            std::size_t narrowest) const {
    return roomBeside(columns, naturalWidths(*this), {0, columns.size()}, column, lineWidth,
                      narrowest);
}

std::string TextTable::text(std::size_t lineWidth) const {
    std::vector<std::size_t> widths = naturalWidths(*this);
    std::vector<ColumnRange> spans{{0, columns.size()}};
    if (fit(*this, widths, spans[0], lineWidth) > lineWidth && breakBefore && *breakBefore > 0 &&
        *breakBefore < columns.size()) {
        widths = naturalWidths(*this);
        spans = {{0, *breakBefore}, {*breakBefore, columns.size()}};
        for (const ColumnRange& span : spans) fit(*this, widths, span, lineWidth);
    }

    std::string text;
    const auto addLine = [&](const std::vector<std::string>& cells, ColumnRange span) {
        std::string line;
        for (std::size_t c = span.first; c < span.last; ++c) {
            if (c > 0) line += columns[c].separator;
            line += columns[c].align == Align::Right ? padLeft(cells[c], widths[c])
                                                     : padRight(cells[c], widths[c]);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    };
    for (const auto& row : rows) {
        std::vector<std::string> cells(columns.size());
        for (std::size_t c = 0; c < row.size() && c < cells.size(); ++c) cells[c] = row[c];
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (!wrapping || c != wrapping->column)
                cells[c] = cut(cells[c], widths[c], columns[c].cut);
        for (const ColumnRange& span : spans) {
            if (wrapping && span.holds(wrapping->column)) {
                std::string& wrapped = cells[wrapping->column];
                const std::vector<std::string> lines =
                    wrap(wrapped, wrapping->separators, widths[wrapping->column]);
                for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                    std::vector<std::string> alone(columns.size());
                    alone[wrapping->column] = lines[i];
                    addLine(alone, span);
                }
                wrapped = lines.back();
            }
            addLine(cells, span);
        }
    }
    return text;
}

std::string wrappedText(std::string_view text, std::size_t lineWidth, std::string_view indent) {
    std::string wrapped;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // A line's own blanks lead its later lines too, before the indent.
        const std::string_view lead =
            line.substr(0, std::min(line.find_first_not_of(' '), line.size()));
        line.remove_prefix(lead.size());
        const std::size_t first = less(lineWidth, lead.size());
        const std::size_t later = less(first, characters(indent));
        const std::vector<std::string> lines = wrapAt(line, " ", first, later, true);
        for (std::size_t i = 0; i < lines.size(); ++i)
            wrapped.append(lead).append(i > 0 ? indent : "").append(lines[i]) += '\n';
    }
    return wrapped;
}
