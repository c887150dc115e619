#pragma once

#include <vector>

#include <QGraphicsItem>
#include <QPen>
#include <QPointF>

class QAbstractSeries;
class QChart;

// Straight lines in a chart's value coordinates, drawn among its series and clipped to its plot
// area just as Qt Charts draws and clips a two-point line series: one item for all of them, where
// a line series each would cost the window's start its time and memory.
class ChartLines : public QGraphicsItem {
public:
    // `series` maps the values to the plot: its axes are the lines' axes.
    ChartLines(QChart& chart, const QAbstractSeries& series);

    // Returns the new line's index; it is drawn once it has ends.
    int add(const QPen& pen);
    void place(int line, QPointF from, QPointF to, bool visible);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Line {
        QPen pen;
        QPointF from, to;
        bool visible = false;
    };
    QChart& chart_;
    const QAbstractSeries& series_;
    std::vector<Line> lines_;
};
