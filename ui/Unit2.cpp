// Before the window's own header: uic names setupUi's parameter Form2, after the window,
// which would shadow the global Form2.
#include "ui_Unit2.h"

#include "Unit2.h"

#include <QShowEvent>

#include "Placement.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
    setBackgroundRole(QPalette::Button);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TForm2::~TForm2() = default;

void TForm2::setProgress(int position) {
    ui->ProgressBar1->setValue(position);
}

int TForm2::progress() const {
    return ui->ProgressBar1->value();
}

void TForm2::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) centreOnFirstShow(*this, parentWidget()->frameGeometry());
    QWidget::showEvent(event);
}
