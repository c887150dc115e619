/*
 * Builds and tears down the windows around each GUI test and gives tests a way to the chart's bars
 * and to queued clicks. SetUp creates the windows and puts the fakes in before it shows the main
 * one, and TearDown destroys the windows again. chartBars turns axis labels into category indices
 * and reads each score through barSet, so it works only while the windows exist.
 */
#include "tests/ui/Forms.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QCoreApplication>
#include <QHorizontalBarSeries>
#include <QMouseEvent>

#include "ui/Startup.h"
#include "ui/Unit1.h"

void FormsTest::SetUp() {
    createForms([this] { ++priorityCalls; });
    Form1->useEngine(engine);
    Form1->useLog(log);
    Form1->show();
}

void FormsTest::TearDown() {
    destroyForms();
}

QBarSet* barSet(const char* name) {
    QChart* chart = control<QChartView>(Form1, "Chart1")->chart();
    for (QAbstractSeries* series : chart->series())
        if (auto* bars = qobject_cast<QHorizontalBarSeries*>(series))
            for (QBarSet* set : bars->barSets())
                if (set->objectName() == QLatin1String(name)) return set;
    // The failure is recorded but the test goes on, so a caller that dereferences the result needs
    // a name the chart has.
    ADD_FAILURE() << "no bar set " << name;
    return nullptr;
}

Bars chartBars() {
    QChart* chart = control<QChartView>(Form1, "Chart1")->chart();
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    EXPECT_NE(axis, nullptr);
    // A category's bars stand at its index; its label sits on that value.
    const int own = qRound(axis->endValue(QStringLiteral("Ваш ЦП ")));
    const int reference = qRound(axis->endValue(QStringLiteral("Эталон ")));
    Bars bars{};
    const char* names[] = {"Series1", "Series2", "Series3"};
    for (int i = 0; i < 3; ++i) {
        bars.own[i] = barSet(names[i])->at(own);
        bars.reference[i] = barSet(names[i])->at(reference);
    }
    return bars;
}

void postClick(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    // The events are allocated with new because the queue takes ownership of them. At the release
    // no button is held any more, hence NoButton.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, centre, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}
