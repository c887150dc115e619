#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <QString>

#include "bench/BenchmarkRun.h"

// A kernel's caption in the main window without its colon: how the picture's legend and a copied
// table name the score.
QString scoreCaption(Kernel kernel);

class QBarSet;
class QHorizontalBarSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class ChartLines;
class QPen;
class QValueAxis;

// Chart1: one horizontal bar series per kernel (Series1 integer, Series2 double, Series3
// 48-bit), each a list of points, a point being a bar at a vertical position. Qt Charts holds a
// series as a QBarSet whose values are indexed by category, so a point's vertical position
// becomes its category: the lowest position is the lowest category, and a label given with the
// point names its category on the left axis.
//
// What Qt Charts does not draw by itself is added as lines on the same axes: the one
// grid line between two categories (a category axis would put its grid lines through the bars)
// and the thin line, in the series colour, that stands for a bar of length 0.
class ComparisonChart {
public:
    explicit ComparisonChart(QChartView& view);

    // Holds the axes and the lines back while it lives, so that many changes cost one update.
    class Batch {
    public:
        explicit Batch(ComparisonChart& chart) : chart_(chart) { ++chart_.batches_; }
        ~Batch() {
            if (--chart_.batches_ == 0 && chart_.pending_) chart_.refresh();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ComparisonChart& chart_;
    };

    // Returns the new point's index within its series.
    int addPoint(Kernel kernel, std::int64_t length, int position, const QString& label);
    void setBarLength(Kernel kernel, int point, std::int64_t length);
    std::int64_t barLength(Kernel kernel, int point) const;

    // For a picture: each bar's value beside its end, with room kept for the longest's, a
    // title above the plot with the subtitle (if any) under it, and a legend of the three
    // series below, which the window's small chart has no room for.
    void showValues(const QString& title, const QString& subtitle);

private:
    static constexpr int kSeriesCount = 3;
    static int slot(Kernel kernel) { return static_cast<int>(kernelIndex(kernel)); }
    int category(Kernel kernel, int point) const;
    void refresh();
    void rescaleValueAxis();

    QChart* chart_;
    QHorizontalBarSeries* bars_;
    std::array<QBarSet*, kSeriesCount> sets_{};
    std::array<std::vector<int>, kSeriesCount> positions_;  // per kernel, in the order added
    ChartLines* lines_ = nullptr;                           // owned by the chart
    std::array<std::vector<int>, kSeriesCount> zeroLines_;  // per kernel and point
    std::vector<int> gridLines_;                            // one between each two categories
    std::map<int, QString> labels_;                         // by vertical position
    QValueAxis* valueAxis_;
    QCategoryAxis* categoryAxis_;
    int plotWidth_;       // for spacing the value labels; the chart's size never changes
    qreal headroom_ = 1;  // the value axis's length over the longest bar's
    int batches_ = 0;
    bool pending_ = false;  // a refresh held back by a batch
};
