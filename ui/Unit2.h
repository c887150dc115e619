#pragma once

#include <chrono>
#include <memory>

#include <QString>
#include <QWidget>

// The progress window: borderless, above the main window, shown and hidden by the benchmark
// run without taking the focus or blocking anything.
namespace Ui {
class TForm2;
}

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* mainWindow);
    ~TForm2() override;

    void setProgress(int position);  // 0 to 3
    int progress() const;

    // Puts the window on the screen as it is now before a kernel holds the thread: waits, at
    // most `bound`, handling events meanwhile, until the window system has exposed it (an X
    // server draws a window only after exposing it, so a window shown just before a long
    // computation stays an empty box until the computation ends), then paints it and waits
    // until the window system has what was painted.
    void waitUntilPainted(std::chrono::milliseconds bound);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2* Form2;

// The progress window's kind on the platform Qt runs on (QGuiApplication::platformName()). On
// X11, a borderless tool window, which the window manager keeps above the main window. On
// Wayland, a window of the main window that takes no input: QtWayland makes a tool tip with a
// transient parent a popup surface without a grab, which the compositor shows over its parent.
// A Qt::Popup would become a grabbing popup there, which takes the keyboard and closes at the
// first click elsewhere.
Qt::WindowFlags progressWindowFlags(const QString& platformName);
