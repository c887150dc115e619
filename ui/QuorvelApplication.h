#pragma once

#include <exception>

#include <QApplication>

// Shows the message of the error that ended a command, over the active window.
void showCommandError(const std::exception& error);

// The application object. An error that ends a command, a floating error or the overflow of a
// 48-bit conversion, is shown by showCommandError and the program goes on. The commands catch
// their own errors, since Qt's code cannot pass an exception through it safely; notify is the
// last resort for any that still reaches the event loop.
class QuorvelApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};
