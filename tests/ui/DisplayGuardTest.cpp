#include "ui/DisplayGuard.h"

#include <gtest/gtest.h>
#include <QLoggingCategory>
#include <QStringList>

namespace {

QStringList passedOn;

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    passedOn.append(message);
}

// The category in which Qt reports the platforms it could not load.
Q_LOGGING_CATEGORY(platformLoading, "qt.qpa.plugin")
Q_LOGGING_CATEGORY(otherCategory, "quorvel.test")

// The messages passed on once the guard's display is open, after `say` said its lines while
// the guard stood.
QStringList passedOnAfter(void (*say)()) {
    passedOn.clear();
    const QtMessageHandler before = qInstallMessageHandler(&record);
    {
        DisplayGuard guard;
        say();
        EXPECT_TRUE(passedOn.isEmpty()) << "passed on before the display was open";
        guard.opened();
    }
    qInstallMessageHandler(before);
    return passedOn;
}

}  // namespace

TEST(DisplayGuard, WhatQtSaysOnTheWayToTheDisplayIsPassedOnOnceItIsOpen) {
    const QStringList lines = passedOnAfter([] {
        qWarning("first");
        qCInfo(otherCategory, "Could not do something else");
    });
    EXPECT_EQ(lines, QStringList({"first", "Could not do something else"}));
}

TEST(DisplayGuard, ThePlatformsGivenUpBeforeTheOneThatOpenedAreNotReplayed) {
    // Qt 6.4 with WAYLAND_DISPLAY naming a socket that is gone, then X11, which opens.
    const QStringList lines = passedOnAfter([] {
        qCritical("Failed to create wl_display (No such file or directory)");
        qCInfo(platformLoading,
               "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was "
               "found.");
        qCInfo(platformLoading, "Could not find the Qt platform plugin \"eglfs\" in \"\"");
        qWarning("said by the platform that opened");
    });
    EXPECT_EQ(lines, QStringList({"said by the platform that opened"}));
}
