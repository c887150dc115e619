/*
 * Drives the main window as a user would, by keys and mouse, and checks the score captions, the
 * list of processors and the chart. A choice in the list is read back through chartBars: the
 * reference bars must take that processor's three scores, while the own bars stay at zero because
 * no test here starts a run. The last tests follow the focus chain and the Tab key, also in the
 * description window. The fixture creates the windows anew for each test, so none depends on what
 * another chose.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

namespace {

QStringList captions() {
    QStringList texts;
    for (const char* name : {"StaticText4", "StaticText5", "StaticText6"})
        texts << control<QLabel>(Form1, name)->text();
    return texts;
}

using MainWindow = FormsTest;

}  // namespace

TEST_F(MainWindow, AfterStartTheScoresAreDashesAndTheChartShowsTheFirstReference) {
    EXPECT_EQ(captions(), (QStringList{"--", "--", "--"}));
    const Bars bars = chartBars();
    EXPECT_EQ(bars.own, (std::array<qreal, 3>{0, 0, 0}));
    EXPECT_EQ(bars.reference, (std::array<qreal, 3>{654, 336, 67}));
    EXPECT_EQ(Form1->k, 2);
    // The callback given to createForms must have run exactly once by now.
    EXPECT_EQ(priorityCalls, 1);
    EXPECT_EQ(Form1->focusWidget(), control(Form1, "BitBtn1"));
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Quorvel"));

    auto* list = control<QComboBox>(Form1, "ComboBox1");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->itemText(0), QStringLiteral("AMD K6-2 450"));
    EXPECT_EQ(list->itemText(3), QStringLiteral("Intel Pentium4 3000 HT"));
}

TEST_F(MainWindow, ChartHoldsSeries3ToSeries1WithYourProcessorAboveTheReference) {
    QChart* chart = control<QChartView>(Form1, "Chart1")->chart();
    auto* bars = qobject_cast<QHorizontalBarSeries*>(chart->series().value(0));
    ASSERT_NE(bars, nullptr);
    // Qt Charts stacks a category's sets from the bottom up, so Series1 is the top bar.
    QStringList held;
    for (QBarSet* set : bars->barSets()) held << set->objectName();
    EXPECT_EQ(held, (QStringList{"Series3", "Series2", "Series1"}));

    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    // The vertical axis grows upwards, so the larger value is the higher category.
    EXPECT_GT(axis->endValue(QStringLiteral("Ваш ЦП ")), axis->endValue(QStringLiteral("Эталон ")));

    // The bars are painted with gradients, and the first stop is the colour compared here.
    EXPECT_EQ(barSet("Series1")->brush().gradient()->stops().first().second, QColor(0x00ff00));
    EXPECT_EQ(barSet("Series2")->brush().gradient()->stops().first().second, QColor(0x0000ff));
    EXPECT_EQ(barSet("Series3")->brush().gradient()->stops().first().second, QColor(0xff0080));
}

TEST_F(MainWindow, ChoosingAReferenceByKeyboardMovesOnlyTheReferenceBars) {
    // Typed letters select the first item that begins with all the letters typed so far; the
    // arrows and Home and End move along the list.
    struct Step {
        const char* typed;  // keys in one burst, or nullptr for the key below
        Qt::Key key;
        bool pauseBefore;
        const char* item;
        std::array<qreal, 3> reference;
    };
    // The rows build on one another. A second "i" within the interval makes the search "ii", which
    // matches nothing, so item 1 stays. After a pause "a" starts a new search and finds item 0,
    // and "md a" typed at once extends it to "amd a", which the Athlon is the first to match.
    const Step steps[] = {
        {"i", {}, false, "Intel Pentium4 1800", {1714, 1333, 163}},
        {"i", {}, false, "Intel Pentium4 1800", {1714, 1333, 163}},  // "ii" begins nothing
        {"intel pentium4 3", {}, true, "Intel Pentium4 3000 HT", {2978, 2313, 196}},
        {"a", {}, true, "AMD K6-2 450", {654, 336, 67}},  // the first "a", not the next
        {"md a", {}, false, "AMD Athlon-XP 1700(1477)", {1920, 2065, 284}},
        {nullptr, Qt::Key_End, true, "Intel Pentium4 3000 HT", {2978, 2313, 196}},
        {nullptr, Qt::Key_Up, false, "AMD Athlon-XP 1700(1477)", {1920, 2065, 284}},
        {nullptr, Qt::Key_Home, false, "AMD K6-2 450", {654, 336, 67}},
    };
    // With the interval at 200 ms, the wait of 300 ms below is sure to end a search. The setting
    // belongs to the whole application, so it is put back to 400 ms at the end.
    QApplication::setKeyboardInputInterval(200);
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    for (const Step& step : steps) {
        if (step.pauseBefore) QTest::qWait(300);
        if (step.typed != nullptr)
            QTest::keyClicks(list, QString::fromLatin1(step.typed));
        else
            QTest::keyClick(list, step.key);
        SCOPED_TRACE(step.typed != nullptr ? step.typed : QTest::toString(step.key));
        EXPECT_EQ(list->currentText(), QString::fromLatin1(step.item));
        const Bars bars = chartBars();
        EXPECT_EQ(bars.reference, step.reference);
        EXPECT_EQ(bars.own, (std::array<qreal, 3>{0, 0, 0}));
    }
    QApplication::setKeyboardInputInterval(400);
}

TEST_F(MainWindow, TheOpenListHasRowsThirteenPixelsHighAndSearchesAsTheClosedOne) {
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    // After the four processors the separator becomes row 4, and the loop below covers rows 0 to
    // 3.
    list->insertSeparator(list->count());  // as before the earlier runs
    list->showPopup();
    QAbstractItemView* items = list->view();
    // The separator is a thin line.
    EXPECT_EQ(items->visualRect(items->model()->index(list->count() - 1, 0)).height(), 5);
    for (int row = 0; row < list->count() - 1; ++row) {
        EXPECT_EQ(items->visualRect(items->model()->index(row, 0)).height(), 13) << row;
        // The ink of a name has to fit the row height as well, or it would be clipped.
        EXPECT_LE(list->fontMetrics().tightBoundingRect(list->itemText(row)).height(), 13) << row;
    }

    QTest::keyClicks(items, QStringLiteral("intel"));
    // Typing in the open list moves only the highlighted row; the choice and the bars follow with
    // Return.
    EXPECT_EQ(items->currentIndex().row(), 1);
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{654, 336, 67}));  // not chosen yet
    QTest::keyClick(items, Qt::Key_Return);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{1714, 1333, 163}));
}

TEST_F(MainWindow, ChoosingIntelPentium4At3000ByMouseMovesOnlyTheReferenceBars) {
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    list->showPopup();
    QAbstractItemView* items = list->view();
    const QRect item = items->visualRect(items->model()->index(3, 0));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(list->currentText(), QStringLiteral("Intel Pentium4 3000 HT"));
    const Bars bars = chartBars();
    EXPECT_EQ(bars.reference, (std::array<qreal, 3>{2978, 2313, 196}));
    EXPECT_EQ(bars.own, (std::array<qreal, 3>{0, 0, 0}));
}

TEST_F(MainWindow, ChoosingFromCodeLeavesTheChartAlone) {
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. The list
    // now stands at item 3 while the bars still show the first processor.
    control<QComboBox>(Form1, "ComboBox1")->setCurrentIndex(3);
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{654, 336, 67}));
}

TEST_F(MainWindow, TabOrderFollowsTheLayouts) {
    const std::tuple<QWidget*, const char*, QStringList> windows[] = {
        // The chain goes round: the chart comes between the scores and the list.
        {Form1, "ComboBox1", {"ComboBox1", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "Chart1"}},
        {Form4, "BitBtn1", {"BitBtn1", "Memo1"}},
    };
    for (const auto& [window, first, expected] : windows) {
        QStringList order;
        QWidget* widget = control(window, first);
        // The chain is circular and also holds widgets that Tab skips, so those are filtered out
        // and the walk ends on coming back to the start. Testing at the end lets the first widget
        // be counted.
        do {
            if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != control(window, first));
        EXPECT_EQ(order, expected) << window->objectName().toStdString();
    }
}

TEST_F(MainWindow, TabLeavesTheDescriptionForTheButtonInsteadOfTypingATab) {
    Form4->show();
    // QApplication::focusWidget reports a widget of the active window, so the window has to be
    // active for the check after Tab.
    QApplication::setActiveWindow(Form4);
    auto* memo = control<QPlainTextEdit>(Form4, "Memo1");
    const QString text = memo->toPlainText();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control(Form4, "BitBtn1"));
    EXPECT_EQ(memo->toPlainText(), text);
    Form4->hide();
}
