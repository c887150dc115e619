// Before the window's own header: uic names setupUi's parameter Form2, after the window,
// which would shadow the global Form2.
#include "ui_Unit2.h"

#include "ui/Unit2.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "ui/WindowPlacement.h"

TForm2* Form2 = nullptr;

namespace {

// Ends a local event loop when the window it watches is exposed.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow& window, QEventLoop& loop) : window_(window), loop_(loop) {
        window_.installEventFilter(this);
    }
    ~ExposeWatch() override { window_.removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Expose) loop_.quit();
        return false;
    }

private:
    QWindow& window_;
    QEventLoop& loop_;
};

}  // namespace

TForm2::TForm2(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
    setBackgroundRole(QPalette::Button);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A window without a title: a screen reader names it by what it says.
    setAccessibleName(ui->StaticText1->text());
    ui->ProgressBar1->setAccessibleName(QStringLiteral("Ход теста"));
}

TForm2::~TForm2() = default;

void TForm2::setProgress(int position) {
    ui->ProgressBar1->setValue(position);
}

int TForm2::progress() const {
    return ui->ProgressBar1->value();
}

void TForm2::waitUntilPainted(std::chrono::milliseconds bound) {
    QWindow* const window = windowHandle();
    if (window == nullptr || !isVisible()) return;
    if (!window->isExposed()) {
        QEventLoop loop;
        const ExposeWatch watch(*window, loop);
        QTimer::singleShot(bound, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (window->isExposed()) repaint();
    QGuiApplication::sync();  // a round trip: the server has drawn everything sent before it
}

void TForm2::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) centreOnFirstShow(*this, parentWidget()->frameGeometry());
    QWidget::showEvent(event);
}
