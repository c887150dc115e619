/*
 * Checks the windows around the main one: how they open, where they are placed, how they close,
 * and what the two information windows hold. The forms come ready-made from the fixture and live
 * for the whole test, so state such as the chosen picture or a moved position can be followed
 * across hiding and showing. A modal window blocks the call that opens it, so the code that
 * inspects and closes it is put on a timer beforehand. The last test needs no window and only asks
 * for the progress window's flags by platform name.
 */
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include "tests/ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

using SecondaryWindows = FormsTest;

QLabel* image(const char* name) {
    return control<QLabel>(Form3, name);
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

}  // namespace

TEST_F(SecondaryWindows, TheAuthorsNameAndTheSecondPictureSwapThePictures) {
    Form3->show();
    // isHidden() tells whether a picture itself was hidden, whatever the state of its window;
    // isVisible() would also depend on the window. The pair holds Image2 first, then Image1.
    const auto state = [] {
        return std::pair{!image("Image2")->isHidden(), !image("Image1")->isHidden()};
    };
    const std::pair firstShown{true, false}, secondShown{false, true};
    EXPECT_EQ(state(), firstShown);

    // The first picture does not react to clicks; only the name leads on to the second.
    click(image("Image2"));
    EXPECT_EQ(state(), firstShown);
    click(control(Form3, "StaticText7"));
    EXPECT_EQ(state(), secondShown);
    // The name is no toggle: a second click keeps the second picture.
    click(control(Form3, "StaticText7"));
    EXPECT_EQ(state(), secondShown);

    // The window object survives closing, and the choice of picture with it.
    Form3->close();
    Form3->show();
    EXPECT_EQ(state(), secondShown);
    click(image("Image1"));
    EXPECT_EQ(state(), firstShown);
}

TEST_F(SecondaryWindows, PicturesAreDecodedAtTheFirstShowStretchedAndScaledInProportion) {
    // Start-up leaves the decoding to the window's first show.
    EXPECT_TRUE(image("Image2")->pixmap().isNull());
    EXPECT_TRUE(image("Image1")->pixmap().isNull());
    Form3->show();
    EXPECT_TRUE(image("Image2")->hasScaledContents());
    // The pixmap keeps its own size here, as the label does the stretching; the other picture is
    // scaled beforehand instead.
    EXPECT_EQ(image("Image2")->pixmap().size(), QSize(128, 128));
    EXPECT_FALSE(image("Image1")->hasScaledContents());
    // A width of 121 gives a height of 132 x 121 / 176 = 90.75, cut to 90.
    EXPECT_EQ(image("Image1")->pixmap().size(), QSize(121, 90));  // from 176 x 132
}

TEST_F(SecondaryWindows, WindowsOpenCentredOverTheMainWindowAndReopenWhereTheyWereLeft) {
    // The distance is the sum of both axes, so 2 allows a rounding of one pixel in each.
    EXPECT_LE((Form1->frameGeometry().center() - Form1->screen()->availableGeometry().center())
                  .manhattanLength(),
              2);
    for (QWidget* window : std::initializer_list<QWidget*>{Form2, Form3, Form4}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        EXPECT_LE((window->geometry().center() - Form1->geometry().center()).manhattanLength(), 2);
        window->move(20, 30);
        // Read back instead of assumed, because the platform may place the window slightly
        // differently from what was asked.
        const QPoint left = window->pos();
        window->hide();
        window->show();
        // Only the first show centres the window; a later one must not undo the user's move.
        EXPECT_EQ(window->pos(), left);
        window->hide();
    }
}

TEST_F(SecondaryWindows, InformationWindowsCloseByOkEscapeAndTheirFrame) {
    // The frame's way needs windowHandle(), which exists once the dialog has been shown, so the
    // ways are used only from inside exec().
    const std::pair<const char*, std::function<void(QDialog*)>> ways[] = {
        {"ОК", [](QDialog* d) { click(control(d, "BitBtn1")); }},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"frame", [](QDialog* d) { d->windowHandle()->close(); }},
    };
    for (QDialog* dialog : std::initializer_list<QDialog*>{Form3, Form4})
        for (const auto& [way, close] : ways) {
            SCOPED_TRACE(dialog->objectName().toStdString() + " by " + way);
            bool wasModal = false;
            // Set before exec(), which does not return until the dialog is closed; the timer fires
            // in the dialog's own loop.
            QTimer::singleShot(0, dialog, [&, dialog] {
                wasModal = QApplication::activeModalWidget() == dialog;
                close(dialog);
            });
            // If the way under test fails, this ends exec(), which would otherwise block the whole
            // test program.
            QTimer::singleShot(5000, dialog, [dialog] {
                ADD_FAILURE() << "still open";
                dialog->reject();
            });
            dialog->exec();
            EXPECT_TRUE(wasModal);
            EXPECT_FALSE(dialog->isVisible());
        }
}

TEST_F(SecondaryWindows, TheMainWindowsButtonsOpenTheInformationWindowsModally) {
    // The click returns only after the opened window has closed. If no modal window appears,
    // `opened` stays null and the comparison fails.
    for (const auto& [button, window] :
         {std::pair<const char*, QWidget*>{"BitBtn3", Form3}, {"BitBtn4", Form4}}) {
        QWidget* opened = nullptr;
        QTimer::singleShot(0, qApp, [&] {
            opened = QApplication::activeModalWidget();
            if (opened) opened->close();
        });
        click(control(Form1, button));
        EXPECT_EQ(opened, window) << button;
    }
}

TEST_F(SecondaryWindows, AboutTheTestHoldsItsSixtyNineLinesAndCanBeEdited) {
    auto* memo = control<QPlainTextEdit>(Form4, "Memo1");
    const QStringList lines = memo->toPlainText().split(u'\n');
    // Must stop the test on failure, as the lines below are read by index up to 68.
    ASSERT_EQ(lines.size(), 69);
    // One block per line: the line breaks are real paragraphs and not soft breaks inside one.
    EXPECT_EQ(memo->blockCount(), 69);
    EXPECT_EQ(lines[7], QStringLiteral("Что означает каждое из чисел:"));
    EXPECT_TRUE(lines[10].contains(QStringLiteral("(div)")));
    EXPECT_EQ(lines[25], QString());
    // The sentence is broken across two lines, and the space at the end of the first belongs to
    // the text.
    EXPECT_EQ(lines[26],
              QStringLiteral("Часть текста программы (непосредственно алгоритм тестирования), "
                             "приведена "));
    EXPECT_EQ(lines[27], QStringLiteral("ниже:"));
    EXPECT_EQ(lines[64], QString());
    EXPECT_EQ(lines[68], QStringLiteral("(Я не машина и поэтому ничего не гарантирую)."));
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(ProgressWindowKind, AToolWindowOnX11AndAPopupThatTakesNoInputOnWayland) {
    const Qt::WindowFlags toolWindow = Qt::Tool | Qt::FramelessWindowHint;
    const Qt::WindowFlags popup =
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput;
    // The Wayland plugin has several names, so the variants after a hyphen have to be recognised
    // as well as the plain one.
    const std::pair<const char*, Qt::WindowFlags> cases[] = {
        {"xcb", toolWindow},    {"offscreen", toolWindow},         {"wayland", popup},
        {"wayland-egl", popup}, {"wayland-xcomposite-egl", popup},
    };
    for (const auto& [platform, flags] : cases) {
        SCOPED_TRACE(platform);
        EXPECT_EQ(progressWindowFlags(QString::fromLatin1(platform)), flags);
    }
}
