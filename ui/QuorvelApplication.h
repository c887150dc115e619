#pragma once

#include <QApplication>

// The application object. An exception that reaches the event loop, a floating error or the
// overflow of a 48-bit conversion, ends the command it came from: the user sees its message
// in a box and the program goes on.
class QuorvelApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};
