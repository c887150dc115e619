// The yardstick of the start-up benchmark: the least a Qt Charts program does to show a window
// with a chart like the main window's, two categories of three horizontal bars, at its size.

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QValueAxis>

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    auto* series = new QHorizontalBarSeries;
    for (const auto& [name, own, reference] :
         {std::tuple{"Series1", 0, 654}, std::tuple{"Series2", 0, 336},
          std::tuple{"Series3", 0, 67}}) {
        auto* set = new QBarSet(QString::fromLatin1(name));
        *set << reference << own;
        series->append(set);
    }
    auto* chart = new QChart;
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append({QStringLiteral("Эталон "), QStringLiteral("Ваш ЦП ")});
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);

    QChartView view(chart);
    view.setWindowTitle(QStringLiteral("Quorvel"));
    view.resize(353, 273);
    view.show();
    return application.exec();
}
