#include "tests/ui/ChartSight.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {

constexpr int kSlack = 2;  // pixels that one renderer's edges may lie from another's

struct Span {  // rows from first to last
    int first, last;
};

struct Bar {
    Span rows;  // its inside, where its colour shows
    int end;    // the column of its outline at the value end
};

struct Sight {
    QSize size;
    QRgb background;
    std::vector<Bar> bars;       // top to bottom
    std::vector<Span> textRows;  // region by region, each top to bottom
};

// Each bar starts in its series' colour and fades to white at its value end.
constexpr QRgb kSeriesColours[] = {qRgb(0x00, 0xff, 0x00), qRgb(0x00, 0x00, 0xff),
                                   qRgb(0xff, 0x00, 0x80)};

bool near(QRgb pixel, QRgb colour) {
    const auto by = [](int a, int b) { return std::abs(a - b) <= 40; };
    return qAlpha(pixel) > 200 && by(qRed(pixel), qRed(colour)) &&
           by(qGreen(pixel), qGreen(colour)) && by(qBlue(pixel), qBlue(colour));
}

// Text and outlines are black, and a pixel that they half cover is still nearer black than
// the grid's grey dots (160), which stay out, as does a bar's blue, dark but far from black.
bool dark(QRgb pixel) {
    return qAlpha(pixel) >= 128 && std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 128;
}

// The runs of rows of `rows` in which `holds` is true.
std::vector<Span> runs(Span rows, const std::function<bool(int)>& holds) {
    std::vector<Span> found;
    for (int y = rows.first; y <= rows.last; ++y) {
        if (!holds(y)) continue;
        if (!found.empty() && found.back().last == y - 1)
            found.back().last = y;
        else
            found.push_back({y, y});
    }
    return found;
}

bool anyInRow(const QImage& image, int y, int from, int to, const std::function<bool(QRgb)>& is) {
    for (int x = std::max(from, 0); x <= std::min(to, image.width() - 1); ++x)
        if (is(image.pixel(x, y))) return true;
    return false;
}

std::vector<Bar> barsOf(const QImage& image) {
    std::vector<Bar> bars;
    for (QRgb colour : kSeriesColours) {
        const auto coloured = [colour](QRgb pixel) { return near(pixel, colour); };
        const auto inRow = [&](int y) { return anyInRow(image, y, 0, image.width(), coloured); };
        for (Span rows : runs({0, image.height() - 1}, inRow)) {
            if (rows.last - rows.first < 10) continue;  // the legend's marker
            const int y = (rows.first + rows.last) / 2;
            int x = 0;
            while (x < image.width() && !coloured(image.pixel(x, y))) ++x;
            while (x < image.width() && !dark(image.pixel(x, y))) ++x;
            bars.push_back({rows, x});
        }
    }
    std::sort(bars.begin(), bars.end(),
              [](const Bar& a, const Bar& b) { return a.rows.first < b.rows.first; });
    return bars;
}

std::vector<Span> textRowsIn(const QImage& image, const QRect& region) {
    const QRect within = region & image.rect();
    return runs({within.top(), within.bottom()},
                [&](int y) { return anyInRow(image, y, within.left(), within.right(), dark); });
}

// Where the 800 × 480 chart has its texts: the title and subtitle above the plot, the category
// labels left of it, the legend at the foot, and each value right of its bar.
Sight see(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Sight sight{image.size(), image.isNull() ? 0 : image.pixel(2, 2), barsOf(image), {}};
    std::vector<QRect> regions = {QRect(0, 0, 800, 29), QRect(0, 31, 50, 390),
                                  QRect(0, 445, 800, 35)};
    for (const Bar& bar : sight.bars)
        regions.push_back(QRect(QPoint(bar.end + kSlack, bar.rows.first + kSlack),
                                QPoint(bar.end + 60, bar.rows.last - kSlack)));
    for (const QRect& region : regions)
        for (Span row : textRowsIn(image, region)) sight.textRows.push_back(row);
    return sight;
}

std::ostream& operator<<(std::ostream& out, Span span) {
    return out << span.first << "–" << span.last;
}

std::ostream& operator<<(std::ostream& out, const Sight& sight) {
    out << sight.size.width() << "×" << sight.size.height() << ", background #" << std::hex
        << sight.background << std::dec << ", bars (rows, end):";
    for (const Bar& bar : sight.bars) out << " (" << bar.rows << ", " << bar.end << ")";
    out << ", rows of text:";
    for (Span row : sight.textRows) out << " " << row;
    return out;
}

bool alike(int a, int b) {
    return std::abs(a - b) <= kSlack;
}
bool alike(Span a, Span b) {
    return alike(a.first, b.first) && alike(a.last, b.last);
}
bool alike(const Bar& a, const Bar& b) {
    return alike(a.rows, b.rows) && alike(a.end, b.end);
}
bool alike(QRgb a, QRgb b) {
    return qAlpha(a) == qAlpha(b) && std::abs(qRed(a) - qRed(b)) <= 8 &&
           std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}
template <typename T>
bool alike(const std::vector<T>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return alike(x, y); });
}

QImage throughQtSvg(const QString& svgPath) {
    QSvgRenderer renderer(svgPath);
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage throughLibrsvg(const QString& svgPath) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "rsvg-convert is missing: install librsvg2-bin (scripts/deps does)";
        return {};
    }
    QProcess convert;
    convert.start(program, {svgPath});  // the PNG on its standard output
    convert.waitForFinished(-1);
    EXPECT_EQ(convert.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return QImage::fromData(convert.readAllStandardOutput(), "PNG");
}

}  // namespace

void expectSvgShowsThePng(const QString& svgPath, const QString& pngPath) {
    const Sight png = see(QImage(pngPath));
    // What the comparison rests on: the PNG shows the chart.
    ASSERT_EQ(png.bars.size(), 6u) << png;
    const struct {
        const char* renderer;
        QImage (*draw)(const QString&);
    } renderers[] = {{"Qt SVG", throughQtSvg}, {"librsvg", throughLibrsvg}};
    for (const auto& renderer : renderers) {
        SCOPED_TRACE(renderer.renderer);
        const Sight svg = see(renderer.draw(svgPath));
        EXPECT_TRUE(svg.size == png.size && alike(svg.background, png.background) &&
                    alike(svg.bars, png.bars) && alike(svg.textRows, png.textRows))
            << "the SVG shows " << svg << "\nthe PNG shows " << png;
    }
}
