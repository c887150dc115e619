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

Qt::WindowFlags progressWindowFlags(const QString& platformName) {
    if (compositorPlacesWindows(platformName))
        return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput;
    return Qt::Tool | Qt::FramelessWindowHint;
}

TForm2::TForm2(QWidget* mainWindow)
    : QWidget(mainWindow, progressWindowFlags(QGuiApplication::platformName())),
      ui(std::make_unique<Ui::TForm2>()) {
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
    if (!event->spontaneous()) {
        // On X11 the window reopens where it was last, as the other windows do. On Wayland a
        // client can neither know nor set where its windows are: the progress window is a
        // popup that the compositor places relative to the main window, at the offset between
        // the two windows as Qt's platform holds them (where the main window's is not where
        // the widget was moved to), so it is centred over that anew on every show rather than
        // reappearing at a remembered place.
        const QWidget& mainWindow = *parentWidget();
        if (compositorPlacesWindows(QGuiApplication::platformName()))
            centreOver(*this, mainWindow.windowHandle() != nullptr
                                  ? mainWindow.windowHandle()->geometry()
                                  : mainWindow.geometry());
        else
            centreOnFirstShow(*this, mainWindow.frameGeometry());
    }
    QWidget::showEvent(event);
}
