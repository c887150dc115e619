/*
 * Makes a bar chart usable by screen readers and from the keyboard. A factory gives Qt an
 * accessible object for each chart view, whose children are the bars in reading order. A bar
 * object keeps only its index and looks the bar up again for each query, so it follows changes in
 * the chart and turns invalid when its bar or the view is gone. Separately, an event filter on the
 * view draws a focus frame and turns the menu keys into a context menu event.
 */
#include "ui/ChartAccessible.h"

#include <algorithm>
#include <vector>

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QHorizontalBarSeries>
#include <QKeyEvent>
#include <QPen>
#include <QPointer>

namespace {

// Borrowed pointers into the chart, good only for the query that fetched them. A null set means
// that there is no such bar.
struct Bar {
    QAbstractBarSeries* series;
    QBarSet* set;
    int category;
};

// The bars in reading order. Qt Charts draws the first category lowest, and in each category
// the first set lowest: the rows are read from the last category, each from its last set.
std::vector<Bar> barsOf(const QChartView& view) {
    std::vector<Bar> bars;
    const QChart* chart = view.chart();
    if (chart == nullptr) return bars;
    std::vector<std::pair<QAbstractBarSeries*, QBarSet*>> sets;
    int categories = 0;
    for (QAbstractSeries* series : chart->series())
        if (auto* barSeries = qobject_cast<QAbstractBarSeries*>(series))
            for (QBarSet* set : barSeries->barSets()) {
                sets.emplace_back(barSeries, set);
                categories = std::max(categories, static_cast<int>(set->count()));
            }
    // Sets may differ in length. With set A holding two values and set B one, the order is A in
    // category 1, then B and A in category 0; B has no bar in category 1 and is skipped.
    for (int category = categories - 1; category >= 0; --category)
        for (auto set = sets.rbegin(); set != sets.rend(); ++set)
            if (category < set->second->count())
                bars.push_back({set->first, set->second, category});
    return bars;
}

// A category's label on a category axis, which puts a category's label at its index.
QString rowName(const QChart& chart, int category) {
    // Labels are matched by position: the one whose end value rounds to the category's index,
    // counted from 0, is taken without its surrounding spaces.
    for (QAbstractAxis* axis : chart.axes())
        if (auto* labels = qobject_cast<QCategoryAxis*>(axis))
            for (const QString& label : labels->categoriesLabels())
                if (qRound(labels->endValue(label)) == category) return label.trimmed();
    // No label fits, so the row is called by its number counted from 1: category 0 becomes "1".
    return QString::number(category + 1);
}

class BarInterface : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    // The index counts in the order of barsOf(), so it names a place in the reading order and not
    // a particular QBarSet.
    BarInterface(QChartView& view, int index) : view_(&view), index_(index) {}

    bool isValid() const override { return bar().set != nullptr; }
    // A bar is no QObject, so Qt cannot find this interface through an object; ChartInterface
    // registers it by hand and keeps its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        // A view that has been destroyed counts as invisible; the check also keeps the null
        // pointer from being followed.
        state.invisible = !view_ || !view_->isVisible();
        return state;
    }

    QString text(QAccessible::Text which) const override {
        const Bar found = bar();
        if (found.set == nullptr) return {};
        QString label = found.set->label();
        // The name adds a colon of its own before the value. A set "FPU:" with 7500 in the row
        // "Own " reads "Own, FPU: 7500".
        if (label.endsWith(u':')) label.chop(1);
        const QString value = valueText(found);
        switch (which) {
            case QAccessible::Name:
                return QStringLiteral("%1, %2: %3")
                    .arg(rowName(*view_->chart(), found.category), label, value);
            case QAccessible::Value:
                return value;
            default:
                return {};
        }
    }

    QRect rect() const override {
        const Bar found = bar();
        if (found.set == nullptr) return {};
        // Where Qt Charts puts a set's bar in its category: the series' bar width shared
        // out among its sets, the first lowest.
        const qreal share = found.series->barWidth() / static_cast<qreal>(found.series->count());
        // With a bar width of 0.6 and three sets, each share is 0.2. In category 1 the first set
        // lies from 0.7 to 0.9 and the last from 1.1 to 1.3, centred on the category together.
        const qreal low = found.category - found.series->barWidth() / 2 +
                          static_cast<qreal>(found.series->barSets().indexOf(found.set)) * share;
        const qreal length = found.set->at(found.category);
        QPointF from(0, low), to(length, low + share);
        // The corners were set up for horizontal bars, with the value along x; other bar series
        // have it along y.
        if (qobject_cast<QHorizontalBarSeries*>(found.series) == nullptr) {
            from = from.transposed();
            to = to.transposed();
        }
        QChart* chart = view_->chart();
        // Pixel rows grow downwards while values grow upwards, so the two corners come out in the
        // wrong order; normalized() below puts them right.
        const QRectF inChart(chart->mapToPosition(from, found.series),
                             chart->mapToPosition(to, found.series));
        const QRect inView =
            view_->mapFromScene(chart->mapToScene(inChart.normalized())).boundingRect();
        // mapFromScene() answers in the viewport's coordinates, so the viewport and not the view
        // has to convert them to the screen's.
        return {view_->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
    }

    // Qt finds the value methods only through this cast; without it a reader would get the text
    // but no number.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    QVariant currentValue() const override {
        const Bar found = bar();
        return found.set != nullptr ? QVariant(found.set->at(found.category)) : QVariant();
    }
    void setCurrentValue(const QVariant&) override {}  // a bar only shows
    QVariant minimumValue() const override { return 0.0; }
    // The greatest value of the whole chart, so that all bars are measured on one scale as they
    // are drawn; 0 for a chart without bars or a view that is gone.
    QVariant maximumValue() const override {
        qreal top = 0;
        if (view_)
            for (const Bar& each : barsOf(*view_)) top = std::max(top, each.set->at(each.category));
        return top;
    }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // The list is built afresh each time, which costs a walk through the chart but leaves no
    // pointer to a set that has since been removed. Callers must check for a null set.
    Bar bar() const {
        if (!view_) return {};
        const std::vector<Bar> bars = barsOf(*view_);
        return index_ < static_cast<int>(bars.size()) ? bars[static_cast<std::size_t>(index_)]
                                                      : Bar{};
    }

    static QString valueText(const Bar& bar) {
        // The fraction is cut off, not rounded: 7500.9 reads as 7500.
        return QString::number(static_cast<qint64>(bar.set->at(bar.category)));
    }

    // Becomes null by itself when the view is destroyed, which may happen while a reader still
    // holds this interface.
    QPointer<QChartView> view_;
    int index_;
};

// Presents the chart as a parent of bars. The number of children is counted from the chart at each
// call, while the child objects are made when first asked for and then kept.
class ChartInterface : public QAccessibleWidget {
public:
    explicit ChartInterface(QChartView& view) : QAccessibleWidget(&view, QAccessible::Chart) {}
    // The bar interfaces sit in Qt's cache under their ids, and this object is what removes them.
    ~ChartInterface() override {
        for (QAccessible::Id id : bars_) QAccessible::deleteAccessibleInterface(id);
    }

    // The bars only: the viewport and the scroll bars' frames that a scroll area holds are
    // nothing a reader needs.
    int childCount() const override { return static_cast<int>(barsOf(view()).size()); }

    QAccessibleInterface* child(int index) const override {
        // A bar beyond the present count is refused even if its interface was made while the chart
        // had more bars.
        if (index < 0 || index >= childCount()) return nullptr;
        // Each made once and kept in Qt's cache, which hands out the same one to every query.
        while (static_cast<int>(bars_.size()) <= index)
            bars_.push_back(QAccessible::registerAccessibleInterface(
                new BarInterface(view(), static_cast<int>(bars_.size()))));
        return QAccessible::accessibleInterface(bars_[static_cast<std::size_t>(index)]);
    }

    // Looks only among the children already handed out; a reader cannot hold one that was never
    // made.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < bars_.size(); ++i)
            if (QAccessible::accessibleInterface(bars_[i]) == child) return static_cast<int>(i);
        return -1;
    }

    // Takes screen coordinates, as rect() gives them.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* bar = child(i); bar->rect().contains(x, y)) return bar;
        return nullptr;
    }

private:
    // The cast holds because the constructor accepts nothing but a QChartView.
    QChartView& view() const { return static_cast<QChartView&>(*widget()); }

    // The id at position i belongs to bar i, so ids are only ever appended. Mutable because
    // child() is const and still has to fill the list.
    mutable std::vector<QAccessible::Id> bars_;
};

QAccessibleInterface* chartInterface(const QString& className, QObject* object) {
    // Qt asks a factory about the object's class and then about its base classes in turn, so a
    // subclass of QChartView gets here under this name as well. Null lets Qt go on looking.
    if (className != QLatin1String(QChartView::staticMetaObject.className())) return nullptr;
    auto* view = qobject_cast<QChartView*>(object);
    return view != nullptr ? new ChartInterface(*view) : nullptr;
}

// The focus frame is an item of the chart's own scene, so that the view draws it over the
// chart; a picture of the chart is drawn from a view of its own and never shows it.
class ChartKeyboard : public QObject {
public:
    // The view is the parent, so this filter dies with it and the reference cannot outlive the
    // view.
    explicit ChartKeyboard(QChartView& view) : QObject(&view), view_(view) {
        frame_ = new QGraphicsRectItem;  // owned by the scene
        frame_->setPen(QPen(view.palette().windowText().color(), 1, Qt::DotLine));
        frame_->setBrush(Qt::NoBrush);
        frame_->setAcceptedMouseButtons(Qt::NoButton);
        frame_->setZValue(1e6);  // above the bars and the chart's own lines
        frame_->hide();
        view.scene()->addItem(frame_);
        view.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                // Pulled in at each side so that the dotted line falls inside the visible area: a
                // viewport of 400 x 300 gives a frame from (1, 1) that is 397 x 297.
                frame_->setRect(view_.mapToScene(view_.viewport()->rect().adjusted(1, 1, -2, -2))
                                    .boundingRect());
                frame_->show();
                break;
            case QEvent::FocusOut:
                frame_->hide();
                break;
            case QEvent::KeyPress: {
                const auto& key = static_cast<const QKeyEvent&>(*event);
                // The modifiers are compared as a whole, so Ctrl+Shift+F10, for example, is left
                // to others.
                const bool menuKey = key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier;
                const bool shiftF10 =
                    key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
                if (!menuKey && !shiftF10) break;
                // As the mouse's menu, opened in the middle of the chart.
                const QPoint centre = view_.rect().center();
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre,
                                       view_.mapToGlobal(centre));
                // sendEvent() delivers before it returns, so the event can live on the stack.
                QCoreApplication::sendEvent(&view_, &menu);
                // The key has been used up; all other events return false and reach the view as
                // usual.
                return true;
            }
            default:
                break;
        }
        return false;
    }

private:
    QChartView& view_;
    QGraphicsRectItem* frame_;
};

}  // namespace

void installChartAccessibility() {
    // The static's initialiser runs once however often this is called, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(chartInterface);
        return true;
    }();
    (void)installed;
}

void makeChartKeyboardReachable(QChartView& view) {
    // Focus comes by Tab and by click; without it the view would get neither the focus events nor
    // the keys that the filter waits for.
    view.setFocusPolicy(Qt::StrongFocus);
    new ChartKeyboard(view);
}
