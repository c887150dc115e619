#include "ui/Startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/Version.h"
#include "ui/Announcement.h"
#include "ui/ChartAccessible.h"
#include "ui/QuorvelStyle.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

QString applicationTitle(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).completeBaseName();  // up to the last dot
    return name.left(1) + name.mid(1).toLower();
}

void prepareApplication() {
    // The chart's axis parses its label format with a regular expression, once; compiling that
    // to machine code would cost every start more memory than it ever saves in time. Qt reads
    // the setting at its first regular expression.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    Q_INIT_RESOURCE(quorvel);  // the resources live in a static library
    QCoreApplication::setApplicationName(applicationTitle(QCoreApplication::applicationFilePath()));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(programVersion()));
    // Lets Wayland docks and task switchers find the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvel.Quorvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.png")));

    // Qt's own texts (the file dialog, a message box's buttons, a text field's menu) in the
    // windows' language, whatever the user's locale: every text of the program is Russian.
    // Qt's translations are only recommended by the package; without them those texts stay
    // English and nothing else changes.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    // The windows were laid out for an 11-pixel sans-serif font. PT Sans, made for Russian
    // text, fits every fixed caption box with room to spare; a test measures each one.
    QFont font(QStringLiteral("PT Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);

    QApplication::setStyle(new QuorvelStyle);
    installChartAccessibility();
    installAnnouncementAccessibility();
}

void createForms(std::function<void()> raisePriority) {
    Form1 = new TForm1(std::move(raisePriority));
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
}

void destroyForms() {
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}
