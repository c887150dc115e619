#pragma once

#include <chrono>
#include <memory>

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
