#pragma once

#include <memory>

#include <QDialog>

// "О тесте": what the three numbers mean and the loops that make them. The text can be edited
// and the edits last until the program ends.
namespace Ui {
class TForm4;
}

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* mainWindow);
    ~TForm4() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();

    std::unique_ptr<Ui::TForm4> ui;
};

extern TForm4* Form4;
