/*
 * Clicks through whole benchmark runs in the program's windows, with a fake engine supplying the
 * kernels and, except in the last test, a log that keeps its records in memory. The engine notes
 * its kernel calls in `calls` and calls the `during` hook from inside a kernel, where a test can
 * look at the windows or queue a probe for the next point at which the run handles messages. A
 * direct click returns once the run is over, so results are checked right after it. Tests that end
 * the program or handle an error box under a watchdog run the event loop instead.
 */
#include <cstdio>
#include <memory>
#include <ostream>

#include <unistd.h>

#include <QApplication>
#include <QBarSet>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "log/RecordFile.h"
#include "tests/ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

using Call = FakeEngine::Call;

// What the windows show at one of the run's message points.
struct Moment {
    // Position of Form2's bar: the number of kernels done, 0 to 3 in a run, and 0 again once the
    // run has cleaned up.
    int progress;
    bool progressShown;
    bool buttonsEnabled;  // all four alike
    bool listEnabled;
    bool operator==(const Moment&) const = default;
};

// GoogleTest prints values with this when a comparison fails; without it a Moment would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Moment& m) {
    return out << "{progress " << m.progress << ", shown " << m.progressShown << ", buttons "
               << m.buttonsEnabled << ", list " << m.listEnabled << "}";
}

// Both flags start true and each button can only clear one of them. Four enabled buttons leave
// allEnabled set, four disabled ones leave allDisabled set, and a mixture such as three to one
// clears both, which fails the check below.
Moment now() {
    bool allEnabled = true, allDisabled = true;
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"}) {
        const bool enabled = control(Form1, name)->isEnabled();
        allEnabled = allEnabled && enabled;
        allDisabled = allDisabled && !enabled;
    }
    EXPECT_TRUE(allEnabled || allDisabled);
    return {Form2->progress(), Form2->isVisible(), allEnabled,
            control(Form1, "ComboBox1")->isEnabled()};
}

// Runs `probe` at the next point where the run lets messages through.
void atNextMessages(std::function<void()> probe) {
    // A queued call is posted even when made from the same thread, so the probe never runs inside
    // this function or inside the kernel that asked for it. Whatever the probe captures by
    // reference must live until the messages are handled.
    QMetaObject::invokeMethod(qApp, std::move(probe), Qt::QueuedConnection);
}

// In kernel order: integer, double, Real48. The text is "--" where there is no result.
QStringList captions() {
    QStringList texts;
    for (const char* name : {"StaticText4", "StaticText5", "StaticText6"})
        texts << control<QLabel>(Form1, name)->text();
    return texts;
}

// Ends a test that is stuck in the event loop; disarmed when the test ends.
std::unique_ptr<QTimer> watchdog() {
    // The caller has to keep the returned pointer in a local variable: the timer dies with it, and
    // a discarded result would leave the test unguarded.
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [] {
        ADD_FAILURE() << "the event loop did not end";
        // The exit code 1 also fails the tests' check that exec() returned 0.
        QCoreApplication::exit(1);
    });
    timer->start(10000);
    return timer;
}

using BenchmarkRunWindow = FormsTest;

}  // namespace

TEST_F(BenchmarkRunWindow,
       TooShortARunEscalatesFromTwoToTenAndOnlyTheAcceptedRunIsLoggedAndCharted) {
    // Counts changes of the program's own bars only, so that a value drawn for the rejected run
    // and then overwritten would still be noticed.
    int ownBarChanges = 0;
    const int own = 1;  // the "Ваш ЦП " category, above "Эталон "
    for (const char* name : {"Series1", "Series2", "Series3"})
        QObject::connect(barSet(name), &QBarSet::valueChanged, [&](int index) {
            if (index == own) ++ownBarChanges;
        });
    QStringList captionsAfterFirstRun;
    // The first kernel at k = 10 starts after all three at k = 2 have ended, so this catches what
    // the screen shows between the rejected run and the accepted one.
    engine.during = [&](Kernel kernel, std::uint8_t k) {
        if (kernel == FakeEngine::Integer && k == 10) captionsAfterFirstRun = captions();
    };

    QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);

    EXPECT_EQ(engine.calls, (std::vector<Call>{{FakeEngine::Integer, 2},
                                               {FakeEngine::Double, 2},
                                               {FakeEngine::Real48, 2},
                                               {FakeEngine::Integer, 10},
                                               {FakeEngine::Double, 10},
                                               {FakeEngine::Real48, 10}}));
    EXPECT_EQ(captionsAfterFirstRun, (QStringList{"--", "--", "--"}));
    EXPECT_EQ(Form1->k, 10);
    // 500,000,000, 250,000,000 and 50,000,000 steps of six operations in 0.4 s each.
    EXPECT_EQ(log.records, (std::vector<RecordingLog::Record>{{"75000", "37500", "7500"}}));
    EXPECT_EQ(captions(), (QStringList{"75000", "37500", "7500"}));
    EXPECT_EQ(chartBars().own, (std::array<qreal, 3>{75000, 37500, 7500}));
    EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{654, 336, 67}));
    // One change for each of the three series: the run at k = 2 drew nothing.
    EXPECT_EQ(ownBarChanges, 3);
    EXPECT_EQ(now(), (Moment{0, false, true, true}));

    // The next run starts where the last one ended.
    engine.calls.clear();
    QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);
    // k was left at 10, so this run is long enough at once: it starts with k = 10 and adds just
    // one record.
    EXPECT_EQ(engine.calls.front(), (Call{FakeEngine::Integer, 10}));
    EXPECT_EQ(log.records.size(), 2u);
}

TEST_F(BenchmarkRunWindow, ButtonsAreLockedAtTheMessagePointsWhileTheListWorksAtOnce) {
    Form1->k = 10;  // one run, accepted
    std::vector<Moment> moments;
    Bars referenceChosenMidRun{};
    // Queued before the click, so it waits for the first point where the run handles messages.
    atNextMessages([&] { moments.push_back(now()); });  // before the first kernel
    engine.during = [&](Kernel kernel, std::uint8_t) {
        // `kernel` is captured by value because the hook's parameter is gone by the time the
        // queued probe runs.
        atNextMessages([&, kernel] {
            moments.push_back(now());
            if (kernel != FakeEngine::Integer) return;
            QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);  // locked: no new run
            QTest::keyClick(control(Form1, "ComboBox1"), Qt::Key_End);     // Intel Pentium4 3000 HT
            referenceChosenMidRun = chartBars();
        });
    };

    QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);

    // The last probe, queued in the third kernel, is handled when the progress window is already
    // hidden and the buttons are free, but the bar has not yet gone back from 3 to 0.
    EXPECT_EQ(moments, (std::vector<Moment>{{0, true, false, true},
                                            {1, true, false, true},
                                            {2, true, false, true},
                                            {3, false, true, true}}));
    // Three calls are one run: the click on the locked button neither started a run nor left one
    // waiting.
    EXPECT_EQ(engine.calls.size(), 3u);
    EXPECT_EQ(referenceChosenMidRun.reference, (std::array<qreal, 3>{2978, 2313, 196}));
    // The new reference is drawn at once, while the program's own bars stay at 0 until the run is
    // accepted.
    EXPECT_EQ(referenceChosenMidRun.own, (std::array<qreal, 3>{0, 0, 0}));
    const Bars after = chartBars();
    EXPECT_EQ(after.reference, (std::array<qreal, 3>{2978, 2313, 196}));
    EXPECT_EQ(after.own, (std::array<qreal, 3>{75000, 37500, 7500}));
}

// The two ways to end the program: "Выход" and the main window's close box.
struct EndRequest {
    const char* name;
    // A plain function pointer, so the lambdas given for it below cannot capture anything.
    void (*request)();
};

// Found by GoogleTest through the argument's type; it names the way in messages instead of dumping
// the struct's bytes.
void PrintTo(const EndRequest& way, std::ostream* out) {
    *out << way.name;
}

// FormsTest is a complete fixture already, so only the parameter is mixed in.
class EndingTheProgram : public FormsTest, public ::testing::WithParamInterface<EndRequest> {};

// The request comes between the two runs: after the last kernel at k = 2 and before the first at k
// = 10. The nested run must still be carried out in full, with the window on screen, and its
// result logged before the loop ends.
TEST_P(EndingTheProgram, DuringARunTakesEffectOnceTheRunAndItsNestedRunAreDone) {
    bool shownDuringNestedRun = false;
    engine.during = [&](Kernel kernel, std::uint8_t k) {
        // Asked for during the last kernel, the request is handled when the buttons are free
        // again, before the run decides to start the nested one.
        if (kernel == FakeEngine::Real48 && k == 2) GetParam().request();
        if (k == 10) shownDuringNestedRun = Form1->isVisible();
    };
    // The click has to happen inside exec(): a request to quit made before the loop is running has
    // no effect on it.
    QTimer::singleShot(0, qApp,
                       [] { QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton); });
    const auto stuck = watchdog();

    EXPECT_EQ(QApplication::exec(), 0);
    // Three kernels at k = 2 and three at k = 10.
    EXPECT_EQ(engine.calls.size(), 6u);
    EXPECT_TRUE(shownDuringNestedRun);
    EXPECT_EQ(log.records.size(), 1u);
    EXPECT_EQ(Form1->k, 10);
}

// With no run to wait for, the request ends the loop without a single kernel being called.
TEST_P(EndingTheProgram, WhenIdleEndsTheEventLoop) {
    QTimer::singleShot(0, qApp, [] { GetParam().request(); });
    const auto stuck = watchdog();
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(engine.calls.empty());
}

// Closing the QWindow rather than the widget takes the path of a close that comes from the window
// system. It is queued because the request is made inside a kernel, where it must not act at once.
// The names become part of the test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTheProgram,
    ::testing::Values(EndRequest{"ExitButton", [] { postClick(control(Form1, "BitBtn2")); }},
                      EndRequest{"CloseBox",
                                 [] { atNextMessages([] { Form1->windowHandle()->close(); }); }}),
    [](const ::testing::TestParamInfo<EndRequest>& way) { return way.param.name; });

TEST_F(BenchmarkRunWindow, AnOverflowIsShownInAMessageBoxAndTheProgramGoesOn) {
    engine.overflowInReal48 = true;
    QString message;
    QTimer closer;
    // The error box keeps the click from returning, so it has to be closed from a timer that goes
    // on firing in the box's own loop. Ticks that find no box do nothing, and the next one comes
    // 10 ms later.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
            // accept() only marks the box's loop as finished, and the loop ends after this slot
            // returns. The zero timer leaves the next click to a later turn of the event loop.
            QTimer::singleShot(0, qApp, [&] {
                EXPECT_EQ(now(), (Moment{0, false, true, true}));  // the run's idle state
                engine.overflowInReal48 = false;
                QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);
                // One record, from the run just made: the run that overflowed logged nothing, and
                // its failure does not stop the next one.
                EXPECT_EQ(log.records.size(), 1u);
                QCoreApplication::exit(0);
            });
        }
    });
    closer.start(10);
    QTimer::singleShot(0, qApp, [] { postClick(control(Form1, "BitBtn1")); });
    const auto stuck = watchdog();

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(message, QStringLiteral("Floating point overflow"));
}

// A kernel that did not end on its bound measured nothing: its error box, no record, no bars.
TEST_F(BenchmarkRunWindow, AKernelThatMiscountedIsShownInAMessageBoxAndNothingIsLogged) {
    // One step short of the bound, which for this kernel at k = 2 is -50000000, a fifth of the
    // 250,000,000 steps at k = 10.
    engine.endsOn[FakeEngine::Double] = -49999999.0L;
    QString message;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
    });
    closer.start(10);
    QTimer::singleShot(0, qApp, [] { postClick(control(Form1, "BitBtn1")); });
    const auto stuck = watchdog();

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(message, QStringLiteral("тест «FPU (вычисления с плавающей точкой) (64 бита)» не "
                                      "выполнил заданную работу: счётчик закончился на -49999999 "
                                      "вместо -50000000 (k = 2), результата нет"));
    EXPECT_TRUE(log.records.empty());
    EXPECT_EQ(now(), (Moment{0, false, true, true}));
    // The integer kernel had ended properly, so its score stays on screen although the run gives
    // no record.
    EXPECT_EQ(captions(), (QStringList{"60000", "--", "--"}));
    // Real48 is missing: the run stops at the kernel that miscounted.
    EXPECT_EQ(engine.calls, (std::vector<Call>{{FakeEngine::Integer, 2}, {FakeEngine::Double, 2}}));
}

TEST_F(BenchmarkRunWindow, TheProgressWindowIsPaintedBeforeEachKernelWithTheBarWhereItIs) {
    // Paints of the progress window, each with the bar's position at the time.
    struct PaintLog : QObject {
        std::vector<int> positions;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) positions.push_back(Form2->progress());
            // The event is only observed; returning true would keep the window from being painted.
            return false;
        }
    } paints;
    Form2->installEventFilter(&paints);
    struct Seen {
        bool exposed;
        int lastPainted;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    engine.during = [&](Kernel, std::uint8_t) {
        // -1 stands for no paint since the previous kernel, which no expected entry matches.
        seen.push_back({Form2->windowHandle() != nullptr && Form2->windowHandle()->isExposed(),
                        paints.positions.empty() ? -1 : paints.positions.back()});
        // Each kernel needs a paint of its own; without clearing, an older paint would hide a
        // missing one.
        paints.positions.clear();
    };
    // Long enough to be accepted at once, so there are three kernels and three entries.
    Form1->k = 10;

    QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);
    Form2->removeEventFilter(&paints);

    EXPECT_EQ(seen, (std::vector<Seen>{{true, 0}, {true, 1}, {true, 2}}));
}

TEST_F(BenchmarkRunWindow, TheFocusedControlHasTheFocusAfterTheRunAndTheListNeverTakesIt) {
    // The window's own focus, which its keys go to whenever it is active.
    const auto focused = [] { return Form1->focusWidget() ? Form1->focusWidget() : Form1; };
    for (const char* name : {"BitBtn1", "BitBtn4", "ComboBox1"}) {
        SCOPED_TRACE(name);
        QWidget* const before = control(Form1, name);
        before->setFocus();
        Form1->k = 2;  // a run too short and the nested one
        std::vector<QWidget*> focusDuring;
        engine.during = [&](Kernel kernel, std::uint8_t) {
            // Probing after one kernel of each run gives two entries, one for k = 2 and one for k
            // = 10.
            if (kernel != FakeEngine::Double) return;
            atNextMessages([&] {
                focusDuring.push_back(Form1->focusWidget());
                // If the list had the focus, this key would choose another reference processor and
                // change the reference bars checked below.
                QTest::keyClick(focused(), Qt::Key_Down);
            });
        };

        // A click from the program leaves the focus where it is, as Space on a focused button
        // or a click on one that has it already does.
        control<QPushButton>(Form1, "BitBtn1")->click();

        EXPECT_EQ(focusDuring, (std::vector<QWidget*>{Form1, Form1}));  // the window itself
        EXPECT_EQ(Form1->focusWidget(), before);
        EXPECT_EQ(chartBars().reference, (std::array<qreal, 3>{654, 336, 67}));
    }

    // Space goes to the start button again and starts the next run.
    engine.during = nullptr;
    control(Form1, "BitBtn1")->setFocus();
    // The loop above has already added records, so only the difference counts. k is 10 by now,
    // which makes one press one run and one record.
    const std::size_t runsBefore = log.records.size();
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(log.records.size(), runsBefore + 1);
}

TEST_F(BenchmarkRunWindow, ARecordThatCannotBeWrittenIsReportedOnceAfterTheRunWithThePath) {
    // The record's file name is taken by a folder.
    ASSERT_TRUE(QDir::current().mkdir(QStringLiteral("Quorvel.txt")));
    // A file cannot be opened for writing where a folder has the same name, so adding the record
    // fails for any user, whatever the permissions.
    RecordFile blocked("Quorvel.txt");
    Form1->useLog(blocked);
    QStringList messages;
    Bars barsAtMessage{};
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            // Read while the box is still open, to show that the bars are drawn before the failure
            // is reported.
            barsAtMessage = chartBars();
            box->accept();
        }
    });
    closer.start(10);

    // Standard error goes to a file for the length of the run.
    QTemporaryFile errors;
    ASSERT_TRUE(errors.open());
    // Text still buffered belongs to the old destination and has to leave before the descriptor is
    // switched.
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    dup2(errors.handle(), STDERR_FILENO);
    QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);  // k = 2, then 10
    // The same in reverse: what the run wrote must reach the temporary file before the descriptor
    // is restored.
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    closer.stop();
    // Clears the name, so that the second run below can create its file there.
    QDir::current().rmdir(QStringLiteral("Quorvel.txt"));

    const QString path = QDir::current().absoluteFilePath(QStringLiteral("Quorvel.txt"));
    const QString reason = QString::fromStdString(blocked.lastStatus().message());
    EXPECT_FALSE(blocked.lastStatus().written());
    // A list of exactly one: the run at k = 2 was not accepted, so it had no record to write and
    // nothing to report.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Запись не добавлена в %1: %2.").arg(path, reason)});
    EXPECT_EQ(barsAtMessage.own, (std::array<qreal, 3>{75000, 37500, 7500}));  // after the run
    // Descriptors made by dup2 share one file position, which the run's output has moved to the
    // end.
    errors.seek(0);
    const QString said = QString::fromUtf8(errors.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("%1: предупреждение: запись не добавлена в %2: %3\n")
                                  .arg(QCoreApplication::applicationName(), path, reason)))
        << said.toStdString();

    // Once the file can be written again, no message.
    messages.clear();
    closer.start(10);
    // The closer is running again so that an unexpected box would be noted and closed instead of
    // blocking the click.
    QTest::mouseClick(control(Form1, "BitBtn1"), Qt::LeftButton);
    closer.stop();
    EXPECT_TRUE(blocked.lastStatus().written());
    EXPECT_TRUE(messages.isEmpty());
}
