#pragma once

#include <QString>
#include <QtMessageHandler>
#include <vector>

// Stands while the application object opens the display. Where none can be opened (no DISPLAY,
// or one that no server answers), Qt ends the process with an English message and SIGABRT; the
// guard says instead, in one Russian line, that no display could be opened and that quorvel-cli
// runs without one, and exits with kExitNoDisplay. What Qt says on the way to a display that does
// open is passed on once the display is open, but for what it said of the platforms it gave up
// before that one.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // The display is open: Qt's messages go their usual way from now on.
    void opened();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler previous_;
    bool active_ = true;
};

// The line written when no display can be opened.
const char* noDisplayMessage();
