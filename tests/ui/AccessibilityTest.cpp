/*
 * Checks what assistive technology gets from the application's windows through Qt's accessibility
 * interfaces: names, descriptions, roles, label relations, the chart's bars, the announcement of a
 * finished run, and the keyboard's way to the chart and its menu. The helpers at the top turn
 * those interfaces into string lists, so that a test compares a whole reading with the expected
 * one at once. The tests share the FormsTest fixture, with its windows and a fake engine, and
 * press the real controls before reading the interfaces again. Several depend on order: an
 * observer has to exist before the run it watches, and a window has to be active before focus can
 * be followed.
 */
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

QAccessibleInterface* accessible(QWidget* window, const char* name) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(control(window, name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QAccessibleInterface* chart() {
    return accessible(Form1, "Chart1");
}

// The chart's bars as a screen reader reads them: each child's name and value.
QStringList barsRead() {
    QStringList read;
    QAccessibleInterface* const view = chart();
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* bar = view->child(i);
        // Going down to a bar and back up must agree, since a screen reader moves both ways: the
        // parent is the chart, and the index leads to the same child.
        EXPECT_EQ(bar->parent(), view);
        EXPECT_EQ(view->indexOfChild(bar), i);
        // A bar gives its value twice, as a number and as text, and the two have to be equal.
        EXPECT_EQ(bar->valueInterface()->currentValue().toDouble(),
                  bar->text(QAccessible::Value).toDouble());
        // The name alone is enough for the comparison, because it ends with the value, as in
        // "Эталон, …: 654".
        read << bar->text(QAccessible::Name);
    }
    return read;
}

// The names expected of barsRead(), in child order: the three own scores first, at 0 to 2, then
// the reference's at 3 to 5. With {0, 0, 0} and {654, 336, 67}, child 3 ends in 654 and child 5 in
// 67.
QStringList barsFor(std::array<int, 3> own, std::array<int, 3> reference) {
    const char* captions[] = {"ALU (целочисленные вычисления) (32 бита)",
                              "FPU (вычисления с плавающей точкой) (64 бита)",
                              "Вычисления с плавающей точкой в ALU (48 бит)"};
    QStringList bars;
    for (int i = 0; i < 3; ++i)
        bars << QStringLiteral("Ваш ЦП, %1: %2").arg(QString::fromUtf8(captions[i])).arg(own[i]);
    for (int i = 0; i < 3; ++i)
        bars << QStringLiteral("Эталон, %1: %2")
                    .arg(QString::fromUtf8(captions[i]))
                    .arg(reference[i]);
    return bars;
}

// The objects that label `name`, by their names.
QStringList labelledBy(QWidget* window, const char* name) {
    QStringList labels;
    for (const auto& [label, relation] : accessible(window, name)->relations(QAccessible::Label))
        labels << label->object()->objectName();
    return labels;
}

// The actions of the menu that opens while `open` runs, closed again unchosen.
QStringList menuOpenedBy(const std::function<void()>& open) {
    QStringList actions;
    // Queued before open() runs, because a menu may hold control in an event loop of its own until
    // it is closed; the timer then fires inside that loop, reads the actions and closes the menu.
    QTimer::singleShot(0, [&actions] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) actions << action->text();
            menu->close();
        }
    });
    open();
    // Lets the timer fire here if open() ran no event loop, as when no menu came up. It holds a
    // reference to `actions`, so it must not be left pending after the return.
    QApplication::processEvents();
    return actions;
}

// The window's notification as a screen reader meets it: Qt tells the bridge to AT-SPI of
// each time a widget is shown, and Orca 43 speaks a notification then, reading its name. The
// names it had at each show, while this lives.
class Announcements : public QObject {
public:
    explicit Announcements(QWidget* window) {
        QAccessibleInterface* const root = QAccessible::queryAccessibleInterface(window);
        for (int i = 0; i < root->childCount(); ++i)
            if (QAccessibleInterface* child = root->child(i);
                child->role() == QAccessible::Notification) {
                // widget_ is still null at the first notification found, so a second one among the
                // window's children fails here.
                EXPECT_EQ(widget_, nullptr) << "a second notification";
                widget_ = qobject_cast<QWidget*>(child->object());
            }
        EXPECT_NE(widget_, nullptr);
        if (widget_ != nullptr) widget_->installEventFilter(this);
    }

    QWidget* widget() const { return widget_; }
    const QStringList& shown() const { return shown_; }

    bool eventFilter(QObject*, QEvent* event) override {
        // A filter sees the event before the widget does, so the name recorded is the one set by
        // the time of the show; a text set only afterwards would be missing from the list.
        if (event->type() == QEvent::Show)
            shown_ << QAccessible::queryAccessibleInterface(widget_)->text(QAccessible::Name);
        // False passes every event on, so that watching does not change how the widget behaves.
        return false;
    }

private:
    QWidget* widget_ = nullptr;
    QStringList shown_;
};

using Accessibility = FormsTest;

}  // namespace

TEST_F(Accessibility, TheChartIsAChartWithABarForEachValueKeptUpToDate) {
    QAccessibleInterface* const view = chart();
    EXPECT_EQ(view->role(), QAccessible::Chart);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Сравнение с эталоном"));
    EXPECT_EQ(barsRead(), barsFor({0, 0, 0}, {654, 336, 67}));
    EXPECT_EQ(view->text(QAccessible::Description),
              QStringLiteral("Эталон «AMD K6-2 450». "
                             "ALU (целочисленные вычисления) (32 бита): ваш ЦП 0, эталон 654. "
                             "FPU (вычисления с плавающей точкой) (64 бита): ваш ЦП 0, эталон 336. "
                             "Вычисления с плавающей точкой в ALU (48 бит): ваш ЦП 0, эталон 67."));
    // Each bar lies inside the chart on the screen, the longest the widest.
    QAccessibleInterface* const longest = view->child(3);
    // The own scores are still 0, so child 3, the reference's 654, is the longest bar and child 5,
    // its 67, the shortest of the reference's.
    EXPECT_TRUE(view->rect().contains(longest->rect()));
    EXPECT_GT(longest->rect().width(), view->child(5)->rect().width());
    // The way back: the point at the middle of the bar, in screen coordinates, has to find the
    // same child.
    EXPECT_EQ(view->childAt(longest->rect().center().x(), longest->rect().center().y()), longest);

    // Typing in the list picks the entry that begins so, and the bars follow the new reference
    // without a run.
    QTest::keyClicks(control(Form1, "ComboBox1"), QStringLiteral("intel pentium4 3"));
    EXPECT_EQ(barsRead(), barsFor({0, 0, 0}, {2978, 2313, 196}));
    EXPECT_TRUE(view->text(QAccessible::Description)
                    .startsWith(QStringLiteral("Эталон «Intel Pentium4 3000 HT».")));

    Form1->k = 10;
    control<QPushButton>(Form1, "BitBtn1")->click();
    const QStringList read = barsRead();
    ASSERT_EQ(read.size(), 6);
    const char* scores[] = {"StaticText4", "StaticText5", "StaticText6"};
    for (int i = 0; i < 3; ++i) {
        const QString score = control<QLabel>(Form1, scores[i])->text();
        EXPECT_NE(score, QStringLiteral("0"));
        // The bars carry whole numbers, so only the part before a point is compared: a label of
        // "123.4" would need a bar ending in " 123". The blank in front keeps 123 from matching
        // the end of 5123.
        EXPECT_TRUE(read[i].endsWith(u' ' + score.section(u'.', 0, 0))) << read[i].toStdString();
        EXPECT_TRUE(
            view->text(QAccessible::Description).contains(u' ' + score.section(u'.', 0, 0) + u','));
    }
}

TEST_F(Accessibility, EveryValueIsLabelledByItsCaption) {
    const std::tuple<QWidget*, const char*, QStringList> labelled[] = {
        {Form1, "StaticText4", {"StaticText1", "GroupBox1"}},
        {Form1, "StaticText5", {"StaticText2", "GroupBox1"}},
        {Form1, "StaticText6", {"StaticText3", "GroupBox1"}},
        {Form1, "ComboBox1", {"StaticText7", "GroupBox1"}},
        {Form3, "StaticText7", {"StaticText3", "GroupBox1"}},
        {Form3, "StaticText8", {"StaticText4", "GroupBox1"}},
        {Form3, "StaticText9", {"StaticText5", "GroupBox1"}},
        {Form4, "Memo1", {"StaticText1"}},
    };
    // The lists are compared in order: the value's own caption first, then the group box around
    // it.
    for (const auto& [window, name, labels] : labelled)
        EXPECT_EQ(labelledBy(window, name), labels) << name;
}

TEST_F(Accessibility, WindowsFieldsAndPicturesAreNamedByWhatTheyShow) {
    const std::tuple<QWidget*, const char*, const char*> named[] = {
        {Form2, "Form2", "Пожалуйста подождите..."},
        {Form2, "ProgressBar1", "Ход теста"},
        {Form3, "Memo1", "Об авторе: дополнительная информация"},
        {Form3, "Memo2", "О программе: дополнительная информация"},
        {Form3, "Image1", "Команда Quorvel"},
        {Form3, "Image2", "Процессор, вид сверху"},
        {Form4, "Memo1", "Общая информация о тесте:"},
    };
    for (const auto& [window, name, text] : named) {
        // A window is not a control inside itself, so a row that names the window asks for its
        // interface directly.
        QAccessibleInterface* const found = window->objectName() == QLatin1String(name)
                                                ? QAccessible::queryAccessibleInterface(window)
                                                : accessible(window, name);
        EXPECT_EQ(found->text(QAccessible::Name), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Form3)->text(QAccessible::Description),
              QStringLiteral("Quorvel. Автор: Команда Quorvel. Версия: 1.0.1 для Win32 выпуск 3. "
                             "Дата выпуска: 29.11.2004."));
}

TEST_F(Accessibility, AnAcceptedRunIsAnnouncedWhenItEndsAndKeptOnTheStartButton) {
    // Not a changed description: Orca 43 speaks none that Qt 6.4 sends.
    const Announcements announcements(Form1);
    auto* start = control<QPushButton>(Form1, "BitBtn1");
    std::vector<std::size_t> said;  // how many announcements when each integer kernel ran
    // Notes how many announcements had been made each time the integer kernel starts, which shows
    // whether one came too early.
    engine.during = [&](Kernel kernel, std::uint8_t) {
        if (kernel == FakeEngine::Integer) said.push_back(announcements.shown().size());
    };
    // Focus is put on the button first, so that the check further down can tell that announcing
    // did not move it.
    start->setFocus();
    for (int run = 0; run < 2; ++run) {
        // Set again before each click, so that both clicks go through a rejected attempt and an
        // accepted one.
        Form1->k = 2;  // too short, then accepted at 10
        start->click();
    }

    QString expected = QStringLiteral("Тест завершён. Эталон «AMD K6-2 450».");
    const char* captions[] = {"StaticText1", "StaticText2", "StaticText3"};
    const char* scores[] = {"StaticText4", "StaticText5", "StaticText6"};
    const int reference[] = {654, 336, 67};
    for (int i = 0; i < 3; ++i)
        expected += QStringLiteral(" %1 ваш ЦП %2, эталон %3.")
                        .arg(control<QLabel>(Form1, captions[i])->text(),
                             control<QLabel>(Form1, scores[i])->text())
                        .arg(reference[i]);
    // Once for each accepted run, after it and not before, the same result twice as well.
    EXPECT_EQ(announcements.shown(), QStringList({expected, expected}));
    // Two clicks of two attempts make four entries. The rejected attempt of the second click still
    // sees 1, so a rejected attempt announces nothing.
    EXPECT_EQ(said, (std::vector<std::size_t>{0, 0, 1, 1}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(start)->text(QAccessible::Description),
              expected);
    EXPECT_EQ(Form1->focusWidget(), start);

    // Nothing of it on the screen: the window looks the same without it.
    ASSERT_NE(announcements.widget(), nullptr);
    const QImage window = Form1->grab().toImage();
    announcements.widget()->hide();
    EXPECT_EQ(Form1->grab().toImage(), window);
}

TEST_F(Accessibility, TheChartTakesTheFocusBetweenTheScoresAndTheListAndShowsIt) {
    // QApplication::focusWidget() reports only a widget of the active window.
    QApplication::setActiveWindow(Form1);
    auto* view = control<QChartView>(Form1, "Chart1");
    const QImage unfocused = view->grab().toImage();

    control(Form1, "BitBtn4")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    EXPECT_NE(view->grab().toImage(), unfocused);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control(Form1, "ComboBox1"));
    // The same picture as before the focus came, so the mark of focus goes away with it.
    EXPECT_EQ(view->grab().toImage(), unfocused);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(Accessibility, TheMenuKeyAndShiftF10OpenTheChartsMenu) {
    QApplication::setActiveWindow(Form1);
    auto* view = control<QChartView>(Form1, "Chart1");
    view->setFocus();
    const QStringList actions{QStringLiteral("Сохранить диаграмму…"),
                              QStringLiteral("Копировать результаты")};
    EXPECT_EQ(menuOpenedBy([view] { QTest::keyClick(view, Qt::Key_Menu); }), actions);
    EXPECT_EQ(menuOpenedBy([view] { QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier); }),
              actions);
    // F10 without Shift must open nothing; the timer then finds no popup and the list stays empty.
    EXPECT_EQ(menuOpenedBy([view] { QTest::keyClick(view, Qt::Key_F10); }), QStringList());
}
