/*
 * Checks how the program starts: the order in which the windows are made, the application's title,
 * version and icon, and the language of Qt's own dialogs. The tests use no fixture, so the one
 * that needs the windows makes and destroys them itself. The others rely on an application object
 * that was prepared before they run.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

TEST(Startup, MainWindowComesFirstAndAsksForThePriorityBeforeAnyOtherWindowExists) {
    // Starts at 0 and must end at 1: the callback is to be called exactly once. othersExisted
    // starts true, so a callback that never came would fail that check too.
    int calls = 0;
    bool othersExisted = true;
    QStringList windowsAtCall;
    createForms([&] {
        ++calls;
        // The form pointers are globals, so this holds only if no earlier test has left its
        // windows behind.
        othersExisted = Form2 != nullptr || Form3 != nullptr || Form4 != nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            windowsAtCall << QString::fromLatin1(window->metaObject()->className());
    });

    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(othersExisted);
    EXPECT_EQ(windowsAtCall, QStringList{QStringLiteral("TForm1")});
    // Stops here if a window is missing, since all four are dereferenced below.
    ASSERT_TRUE(Form1 && Form2 && Form3 && Form4);
    EXPECT_EQ(Form1->parentWidget(), nullptr);

    // The secondary windows belong to the main window, in the order they were made.
    QList<QObject*> secondary;
    // children() keeps the order of creation but also lists layouts and controls; isWindow() picks
    // out the children that are windows of their own.
    for (QObject* child : Form1->children())
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow()) secondary << child;
    EXPECT_EQ(secondary, (QList<QObject*>{Form2, Form3, Form4}));

    for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form3, Form4})
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    // Leaves no windows behind for the tests that follow in the same process.
    destroyForms();
}

TEST(Startup, ApplicationTitleIsTheFileNameWithEveryLetterAfterTheFirstSmall) {
    // The folder goes, then everything from the last dot on, so "qUORVEL.tar.gz" keeps its ".tar".
    // The first letter stays as it is, small or capital, and the rest becomes small, Cyrillic
    // included.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/quorvel", "quorvel"},
        {"QUORVEL.EXE", "Quorvel"},
        {"/opt/Quorvel/bin/qUORVEL.tar.gz", "quorvel.tar"},
        {"./Quorvel-GUI", "Quorvel-gui"},
        {"/home/user/БЫСТРЫЙ", "Быстрый"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(applicationTitle(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
}

TEST(Startup, ApplicationCarriesItsNameVersionAndIcon) {
    EXPECT_EQ(QCoreApplication::applicationName(),
              applicationTitle(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.0.1.3"));
    // QIcon never enlarges a picture, so a full 64 x 64 shows that the icon has one at least that
    // large.
    EXPECT_EQ(QApplication::windowIcon().pixmap(64, 64).size(), QSize(64, 64));
}

// Qt's standard buttons and its file dialog speak Russian with the rest of the program, in the
// locale the tests run in (C) as in any other.
TEST(Startup, QtsOwnDialogsAndButtonsAreInRussian) {
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));

    QFileDialog dialog;
    // A native dialog has no Qt labels to search; Qt's own one is built from widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("&Имя файла:"))) << labels.join('|').toStdString();
}
