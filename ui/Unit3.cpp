// Before the window's own header: uic names setupUi's parameter Form3, after the window,
// which would shadow the global Form3.
#include "ui_Unit3.h"

#include "ui/Unit3.h"

#include <utility>

#include <QFile>
#include <QShowEvent>

#include "ui/JpegDecoder.h"
#include "ui/WindowPlacement.h"

TForm3* Form3 = nullptr;

namespace {

QImage picture(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    return decodeJpeg(file.readAll());
}

}  // namespace

TForm3::TForm3(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm3>()) {
    ui->setupUi(this);
    setBackgroundRole(QPalette::Button);
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2}) memo->document()->setDocumentMargin(1);
    makeAccessible();

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(ui->StaticText7, &ClickableLabel::clicked, this, &TForm3::StaticText7Click);
    connect(ui->Image1, &ClickableLabel::clicked, this, &TForm3::Image1Click);
}

TForm3::~TForm3() = default;

void TForm3::makeAccessible() {
    // Both fields are captioned "Дополнительная информация:" and would otherwise be named by
    // the group box's title; the pictures have no text at all.
    ui->Memo1->setAccessibleName(QStringLiteral("Об авторе: дополнительная информация"));
    ui->Memo2->setAccessibleName(QStringLiteral("О программе: дополнительная информация"));
    ui->StaticText10->setBuddy(ui->Memo1);
    ui->StaticText11->setBuddy(ui->Memo2);
    ui->Image1->setAccessibleName(QStringLiteral("Команда Quorvel"));
    ui->Image2->setAccessibleName(QStringLiteral("Процессор, вид сверху"));
    // The card's facts, which a screen reader speaks when the window opens: the labels are no
    // controls and the focus never reaches them.
    const std::pair<QLabel*, QLabel*> facts[] = {{ui->StaticText3, ui->StaticText7},
                                                 {ui->StaticText4, ui->StaticText8},
                                                 {ui->StaticText5, ui->StaticText9}};
    QString description = ui->StaticText1->text() + u'.';
    for (const auto& [caption, value] : facts) {
        caption->setBuddy(value);
        description += QStringLiteral(" %1 %2.").arg(caption->text(), value->text());
    }
    setAccessibleDescription(description);
}

void TForm3::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        centreOnFirstShow(*this, parentWidget()->frameGeometry());
        loadPictures();
    }
    QDialog::showEvent(event);
}

void TForm3::loadPictures() {
    // Decoded when the window is first shown, not at start-up: most runs of the program never
    // open it, and the decoder would cost every start its time and memory.
    if (picturesLoaded_) return;
    picturesLoaded_ = true;
    // Image2 stretches its picture to the box; Image1 keeps the proportions of its own.
    ui->Image2->setPixmap(QPixmap::fromImage(picture(QStringLiteral(":/pictures/chip.jpg"))));
    const QImage team = picture(QStringLiteral(":/pictures/team.jpg"));
    if (!team.isNull())  // a broken picture leaves the box empty
        ui->Image1->setPixmap(QPixmap::fromImage(
            team.scaled(ui->Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TForm3::BitBtn1Click() {
    close();
}

void TForm3::StaticText7Click() {
    ui->Image1->show();
    ui->Image2->hide();
}

void TForm3::Image1Click() {
    ui->Image2->show();
    ui->Image1->hide();
}
