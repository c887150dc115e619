#pragma once

#include <array>

#include <gtest/gtest.h>
#include <QString>
#include <QWidget>

#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingLog.h"

class QBarSet;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The four windows as start-up leaves them, with the main window shown, a fake engine and a
// recording log in place of the hardware and "Quorvel.txt", and a priority call that only
// counts.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeEngine engine;
    RecordingLog log;
    int priorityCalls = 0;
};

// A control of a window by its name.
template <typename T = QWidget>
T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The bars as Qt Charts holds them, read through the category axis: for Series1, Series2,
// Series3, the bar of the category labelled "Ваш ЦП " and of the one labelled "Эталон ".
struct Bars {
    std::array<qreal, 3> own, reference;
};
Bars chartBars();
QBarSet* barSet(const char* name);

// A left click that waits in the event queue, as one made while a kernel runs does.
void postClick(QWidget* widget);
