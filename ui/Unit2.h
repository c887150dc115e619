#pragma once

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2* Form2;
