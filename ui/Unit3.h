#pragma once

#include <memory>

#include <QDialog>

// "О программе": the program's card, with two pictures that a click on the authors' name and
// a click on the second picture swap.
namespace Ui {
class TForm3;
}

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);
    ~TForm3() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();
    void StaticText7Click();
    void Image1Click();
    void loadPictures();
    void makeAccessible();

    std::unique_ptr<Ui::TForm3> ui;
    bool picturesLoaded_ = false;
};

extern TForm3* Form3;
