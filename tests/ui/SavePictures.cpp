// Saves pictures of the four windows, and of the main window after a run of made-up kernels,
// as PNG files into the folder given as the argument.

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <iostream>

#include "bench/FloatingEnvironment.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/OwnHome.h"
#include "tests/support/RecordingLog.h"
#include "ui/QuorvelApplication.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

bool save(QWidget* window, const QDir& folder, const char* file) {
    window->show();
    QCoreApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(file));
    if (!window->grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    std::cout << path.toStdString() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const OwnHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QuorvelApplication application(argc, argv);
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "usage: ui_pictures FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    setFloatingEnvironment();
    prepareApplication();
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());

    createForms([] {});
    // Scores of a present-day processor at k = 10: 16997, 3953 and 1935.
    FakeEngine engine;
    engine.milliseconds = [](std::uint8_t) { return std::array{1765, 3795, 1550}; };
    RecordingLog log;
    Form1->useEngine(engine);
    Form1->useLog(log);

    bool saved = save(Form1, folder, "form1.png");
    Form1->k = 10;  // showing the window has set it to 2
    Form2->setProgress(2);
    saved = save(Form2, folder, "form2.png") && saved;
    Form2->hide();
    Form2->setProgress(0);
    saved = save(Form3, folder, "form3.png") && saved;
    Form3->hide();
    saved = save(Form4, folder, "form4.png") && saved;
    Form4->hide();

    Form1->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    saved = save(Form1, folder, "form1-after-run.png") && saved;

    destroyForms();
    return saved ? 0 : 1;
}
