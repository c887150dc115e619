#include "ui/ChartLines.h"

#include <QAbstractSeries>
#include <QChart>
#include <QPainter>
#include <QPainterPath>

namespace {

// Qt Charts' stacking order of a chart's parts: its series stand here, above the axes and the
// grid and below the legend.
constexpr qreal kSeriesZValue = 4;

qreal fraction(qreal value) {
    return value - static_cast<int>(value);
}

}  // namespace

ChartLines::ChartLines(QChart& chart, const QAbstractSeries& series)
    : QGraphicsItem(&chart), chart_(chart), series_(series) {
    setZValue(kSeriesZValue);
    QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this] { update(); });
}

int ChartLines::add(const QPen& pen) {
    lines_.push_back({pen, {}, {}, false});
    return static_cast<int>(lines_.size()) - 1;
}

void ChartLines::place(int line, QPointF from, QPointF to, bool visible) {
    lines_[static_cast<std::size_t>(line)] = {lines_[static_cast<std::size_t>(line)].pen, from, to,
                                              visible};
    update();
}

QRectF ChartLines::boundingRect() const {
    return chart_.plotArea().adjusted(-1, -1, 1, 1);
}

void ChartLines::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // The plot area, widened by the parts of a pixel that its edges leave, so that a line along
    // an edge is drawn and none beyond it: the clip of Qt Charts' own line series.
    const QRectF plot = chart_.plotArea();
    const qreal left = fraction(plot.x()), top = fraction(plot.y());
    const qreal right = fraction(plot.width() + 0.5), bottom = fraction(plot.height() + 0.5);
    painter->save();
    painter->setClipRect(plot.adjusted(-left, -top, std::max(left, right), std::max(top, bottom)));
    for (const Line& line : lines_) {
        if (!line.visible) continue;
        const QPointF from =
            chart_.mapToPosition(line.from, const_cast<QAbstractSeries*>(&series_));
        const QPointF to = chart_.mapToPosition(line.to, const_cast<QAbstractSeries*>(&series_));
        painter->setPen(line.pen);
        if (line.pen.style() == Qt::SolidLine) {
            painter->drawLine(from, to);
        } else {  // a pattern runs on along a path as it would along a series' path
            QPainterPath path(from);
            path.lineTo(to);
            painter->drawPath(path);
        }
    }
    painter->restore();
}
