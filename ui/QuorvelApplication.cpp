/*
 * Turns an exception that escapes an event handler into a message box, so that the event loop goes
 * on.
 */
#include "ui/QuorvelApplication.h"

#include <exception>

#include <QMessageBox>

void showCommandError(const std::exception& error) {
    QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                          QString::fromUtf8(error.what()));
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showCommandError(error);
        // Tells Qt that the event was not handled.
        return false;
    }
}
