#include "ui/ComparisonChart.h"

#include "ui/ChartLines.h"

#include <algorithm>
#include <cmath>

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLinearGradient>
#include <QLocale>
#include <QValueAxis>

namespace {

// The three bars of a category take 70 % of its band; with no side margins the axis ends half
// a group beyond the outer categories, so the outer groups touch the plot's edges.
constexpr qreal kGroupWidth = 0.7;
constexpr qreal kHalfGroup = kGroupWidth / 2;

const QColor kSeriesColours[] = {QColor(0x00, 0xff, 0x00), QColor(0x00, 0x00, 0xff),
                                 QColor(0xff, 0x00, 0x80)};

// Qt Charts draws a category's first bar set lowest; the chart holds Series3, Series2, Series1
// in that order so that Series1 is the top bar of each group.
constexpr Kernel kHeldOrder[] = {Kernel::Real48, Kernel::Double, Kernel::Integer};

// The value axis's grid lines and the line between the two categories look alike.
QPen gridPen() {
    return QPen(Qt::gray, 1, Qt::DotLine);
}

QFont chartFont() {
    // The axis labels are small and narrow-spaced: Liberation Sans at 11 pixels.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The smallest step of 1, 2 or 5 times a power of ten that keeps the labels from 0 to `top`
// within `maxLabels`.
qreal labelStep(qreal top, int maxLabels) {
    qreal scale = std::pow(10.0, std::floor(std::log10(top / maxLabels)));
    for (;; scale *= 10)
        for (qreal factor : {1.0, 2.0, 5.0})
            if (std::floor(top / (factor * scale)) + 1 <= maxLabels) return factor * scale;
}

}  // namespace

QString scoreCaption(Kernel kernel) {
    const std::string_view caption = captionLabel(kernel);
    QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    if (text.endsWith(u':')) text.chop(1);
    return text;
}

ComparisonChart::ComparisonChart(QChartView& view)
    : chart_(view.chart()),  // the view's own, which it owns
      bars_(new QHorizontalBarSeries),
      valueAxis_(new QValueAxis),
      categoryAxis_(new QCategoryAxis),
      plotWidth_(view.width() * 3 / 4) {  // what the category labels and margins leave
    chart_->setBackgroundRoundness(0);
    chart_->setBackgroundBrush(view.palette().button());
    chart_->setBackgroundPen(Qt::NoPen);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    // Top and bottom 0 %, left 1 %, right the usual 3 % of the chart's width.
    chart_->setMargins(QMargins(view.width() / 100, 0, view.width() * 3 / 100, 0));
    chart_->legend()->hide();
    // The title is empty, but the chart measures it in its theme's bold font, which would
    // load a bold face that nothing in the window shows.
    chart_->setTitleFont(chartFont());
    // The back wall: no fill, so the window's colour shows, inside a black frame.
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->setPlotAreaBackgroundBrush(Qt::NoBrush);
    chart_->setPlotAreaBackgroundPen(QPen(Qt::black, 1));
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(QLocale::system());

    QHorizontalBarSeries* bars = bars_;
    bars->setBarWidth(kGroupWidth);
    for (Kernel kernel : kHeldOrder) {
        // The label is for a screen reader, which names each bar by it; the legend is hidden.
        const std::string_view caption = captionLabel(kernel);
        auto* set =
            new QBarSet(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        set->setObjectName(QStringLiteral("Series%1").arg(slot(kernel) + 1));
        QLinearGradient gradient(0, 0, 1, 0);  // from the zero end to the value end of the bar
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, kSeriesColours[slot(kernel)]);
        gradient.setColorAt(1, Qt::white);
        set->setBrush(gradient);
        set->setPen(QPen(Qt::black, 1));
        bars->append(set);
        sets_[slot(kernel)] = set;
    }
    chart_->addSeries(bars);

    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(valueAxis_), static_cast<QAbstractAxis*>(categoryAxis_)}) {
        axis->setLabelsFont(chartFont());
        axis->setTitleFont(chartFont());  // no title either, as for the chart's
        axis->setLabelsColor(Qt::black);
        axis->setLinePen(QPen(Qt::black, 1));
        axis->setGridLinePen(gridPen());
    }
    valueAxis_->setTickInterval(1);  // never 0 once ticks are dynamic: Qt would loop forever
    valueAxis_->setTickType(QValueAxis::TicksDynamic);
    valueAxis_->setTickAnchor(0);
    chart_->addAxis(valueAxis_, Qt::AlignBottom);
    bars->attachAxis(valueAxis_);

    // Labels at the categories' centres; the grid line between them is one of the lines.
    categoryAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    categoryAxis_->setStartValue(-kHalfGroup);
    categoryAxis_->setLineVisible(false);  // no axis line, no ticks
    categoryAxis_->setGridLineVisible(false);
    chart_->addAxis(categoryAxis_, Qt::AlignLeft);
    bars->attachAxis(categoryAxis_);
    lines_ = new ChartLines(*chart_, *bars);

    view.setRenderHint(QPainter::Antialiasing, false);
    view.viewport()->setFocusPolicy(Qt::NoFocus);  // the chart only shows; Tab passes it by
    refresh();
}

int ComparisonChart::category(Kernel kernel, int point) const {
    const auto& positions = positions_[slot(kernel)];
    const int position = positions[point];
    return static_cast<int>(std::count_if(positions.begin(), positions.end(),
                                          [position](int other) { return other < position; }));
}

int ComparisonChart::addPoint(Kernel kernel, std::int64_t length, int position,
                              const QString& label) {
    positions_[slot(kernel)].push_back(position);
    const int point = static_cast<int>(positions_[slot(kernel)].size()) - 1;
    sets_[slot(kernel)]->insert(category(kernel, point), static_cast<qreal>(length));

    if (labels_.emplace(position, label).second) {
        for (const QString& old : categoryAxis_->categoriesLabels()) categoryAxis_->remove(old);
        int index = 0;
        for (const auto& [unused, name] : labels_) categoryAxis_->append(name, index++);
        if (labels_.size() > 1) gridLines_.push_back(lines_->add(gridPen()));
    }
    zeroLines_[slot(kernel)].push_back(lines_->add(QPen(kSeriesColours[slot(kernel)], 1)));
    refresh();
    return point;
}

void ComparisonChart::setBarLength(Kernel kernel, int point, std::int64_t length) {
    sets_[slot(kernel)]->replace(category(kernel, point), static_cast<qreal>(length));
    refresh();
}

std::int64_t ComparisonChart::barLength(Kernel kernel, int point) const {
    return static_cast<std::int64_t>(sets_[slot(kernel)]->at(category(kernel, point)));
}

void ComparisonChart::showValues(const QString& title, const QString& subtitle) {
    bars_->setLabelsVisible(true);
    bars_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars_->setLabelsFormat(QStringLiteral("@value"));
    // Whole scores, never in exponent form: an int64's 19 digits.
    bars_->setLabelsPrecision(19);
    for (QBarSet* set : sets_) {
        set->setLabelFont(chartFont());
        set->setLabelColor(Qt::black);
    }
    // The chart lays its title out as rich text: the title in bold, the subtitle in the
    // labels' size on a line of its own.
    QFont titleFont = chartFont();
    titleFont.setPixelSize(13);
    chart_->setTitleFont(titleFont);
    QString html = QStringLiteral("<div align=\"center\"><b>%1</b>").arg(title.toHtmlEscaped());
    if (!subtitle.isEmpty())
        html += QStringLiteral("<br><span style=\"font-size:11px\">%1</span>")
                    .arg(subtitle.toHtmlEscaped());
    html += QStringLiteral("</div>");
    chart_->setTitle(html);

    for (Kernel kernel : kKernels) sets_[slot(kernel)]->setLabel(scoreCaption(kernel));
    QLegend* legend = chart_->legend();
    // The three captions fit beside each other at 10 pixels; at the labels' 11 the legend
    // would cut each one short.
    QFont legendFont = chartFont();
    legendFont.setPixelSize(10);
    legend->setFont(legendFont);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setLabelColor(Qt::black);
    legend->setAlignment(Qt::AlignBottom);
    legend->setReverseMarkers(true);  // Series1 first, as the window lists the scores
    legend->show();
    // The longest bar's value needs about a sixth of the plot beside it.
    headroom_ = 1.18;
    refresh();
}

void ComparisonChart::rescaleValueAxis() {
    qreal top = 0;
    for (const QBarSet* set : sets_)
        for (int i = 0; i < set->count(); ++i) top = std::max(top, set->at(i));
    if (top <= 0) top = 1;  // an axis needs a length even when every bar has none
    top *= headroom_;

    const QFontMetrics metrics(valueAxis_->labelsFont());
    const int labelWidth =
        metrics.horizontalAdvance(chart_->locale().toString(top, 'f', 0)) + metrics.height();
    const qreal step = labelStep(top, std::max(2, plotWidth_ / labelWidth));
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 3);
    // Each change lays the axis out at once; the larger of the two steps keeps the labels
    // between the two changes few.
    valueAxis_->setTickInterval(std::max(step, valueAxis_->tickInterval()));
    valueAxis_->setRange(0, top);
    valueAxis_->setTickInterval(step);
    valueAxis_->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

void ComparisonChart::refresh() {
    pending_ = batches_ > 0;
    if (pending_) return;
    rescaleValueAxis();
    const qreal top = valueAxis_->max();
    for (int i = 0; i < static_cast<int>(gridLines_.size()); ++i)
        lines_->place(gridLines_[i], QPointF(0, i + 0.5), QPointF(top, i + 0.5), true);

    constexpr qreal kBarWidth = kGroupWidth / kSeriesCount;
    for (int held = 0; held < kSeriesCount; ++held) {
        const Kernel kernel = kHeldOrder[held];
        const auto& lines = zeroLines_[slot(kernel)];
        for (int point = 0; point < static_cast<int>(lines.size()); ++point) {
            const int at = category(kernel, point);
            const qreal bottom = at - kHalfGroup + held * kBarWidth;
            lines_->place(lines[point], QPointF(0, bottom), QPointF(0, bottom + kBarWidth),
                          sets_[slot(kernel)]->at(at) == 0);
        }
    }
    const auto categories = static_cast<qreal>(std::max<std::size_t>(labels_.size(), 1));
    categoryAxis_->setRange(-kHalfGroup, categories - 1 + kHalfGroup);
}
