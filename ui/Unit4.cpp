// Before the window's own header: uic names setupUi's parameter Form4, after the window,
// which would shadow the global Form4.
#include "ui_Unit4.h"

#include "ui/Unit4.h"

#include <QFile>
#include <QShowEvent>

#include "ui/WindowPlacement.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm4>()) {
    ui->setupUi(this);
    setBackgroundRole(QPalette::Button);
    ui->StaticText1->setBuddy(ui->Memo1);  // the text's name for a screen reader

    QFile description(QStringLiteral(":/texts/AboutTest.txt"));
    if (description.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QString text = QString::fromUtf8(description.readAll());
        if (text.endsWith(u'\n')) text.chop(1);  // the file's last line end opens no new line
        ui->Memo1->setPlainText(text);
    }

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TForm4::BitBtn1Click);
}

TForm4::~TForm4() = default;

void TForm4::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) centreOnFirstShow(*this, parentWidget()->frameGeometry());
    QDialog::showEvent(event);
}

void TForm4::BitBtn1Click() {
    close();
}
