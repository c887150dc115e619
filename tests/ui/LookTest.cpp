/*
 * Measures the shown windows with their real fonts and style to check that captions, list names
 * and memo lines fit, that the font covers the letters used, and that the background has the
 * palette's button colour. Each test first calls showAll, then walks the windows or named controls
 * and compares what the text needs with the room the control leaves. controlsOf assigns each
 * control to its own window, and name labels a failure as window.control.
 */
#include <algorithm>

#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "tests/ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

using Look = FormsTest;

std::vector<QWidget*> windows() {
    return {Form1, Form2, Form3, Form4};
}

std::string name(const QWidget* widget) {
    return (widget->window()->objectName() + "." + widget->objectName()).toStdString();
}

// QLabel's own rule for the indent it leaves when the property is negative.
int effectiveIndent(const QLabel* label) {
    if (label->indent() >= 0) return label->indent();
    return label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(u'x') / 2 : 0;
}

// The controls of a window, not of the windows it owns.
template <typename T>
std::vector<T*> controlsOf(QWidget* window) {
    std::vector<T*> controls;
    // findChildren also descends into windows owned by this one. Their controls report a different
    // window() and would otherwise be counted under both windows.
    for (T* widget : window->findChildren<T*>())
        if (widget->window() == window) controls.push_back(widget);
    return controls;
}

void showAll() {
    for (QWidget* window : windows()) {
        window->show();
        // Polishing settles the style's font and palette before anything is measured.
        window->ensurePolished();
    }
}

}  // namespace

TEST_F(Look, EveryCaptionFitsItsBox) {
    showAll();
    for (QWidget* window : windows()) {
        for (const QLabel* label : controlsOf<QLabel>(window)) {
            if (label->text().isEmpty()) continue;  // the pictures
            const QFontMetrics metrics(label->font());
            // The wider of the ink and the advance: a label lays its text out by the advance.
            const int needed = std::max(metrics.boundingRect(label->text()).width(),
                                        metrics.horizontalAdvance(label->text())) +
                               effectiveIndent(label);
            // contentsRect leaves out the frame and the margins, so the width needed is made up of
            // the text and its indent alone.
            const QRect box = label->contentsRect();
            EXPECT_LE(needed, box.width()) << name(label);
            EXPECT_LE(metrics.height(), box.height()) << name(label);
        }
        for (const QGroupBox* group : controlsOf<QGroupBox>(window))
            EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()) + 16, group->width())
                << name(group);
        for (const QPushButton* button : controlsOf<QPushButton>(window)) {
            const QStyle* style = button->style();
            // Margin and frame stand on both sides of the text, hence the factor of two.
            const int margins =
                2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + margins,
                      button->width())
                << name(button);
        }
    }
}

TEST_F(Look, ReferenceNamesFitTheList) {
    showAll();
    auto* list = control<QComboBox>(Form1, "ComboBox1");
    QStyleOptionComboBox option;
    // initFrom takes the rectangle, font and state from the list, from which the style works out
    // the edit field without the arrow button.
    option.initFrom(list);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width())
            << list->itemText(i).toStdString();
}

TEST_F(Look, MemoLinesAreShownAsTheyWereWrapped) {
    showAll();
    // The two small memos show all their lines; the description's lines are not wrapped again.
    const std::pair<QWidget*, const char*> memos[] = {
        {Form3, "Memo1"}, {Form3, "Memo2"}, {Form4, "Memo1"}};
    for (const auto& [window, memoName] : memos) {
        auto* memo = control<QPlainTextEdit>(window, memoName);
        SCOPED_TRACE(name(memo));
        const QFontMetrics metrics(memo->font());
        const qreal margins = 2 * memo->document()->documentMargin();
        // Each line must fit the viewport by itself, with the document margin on both sides, or
        // the memo would have to wrap it again.
        for (const QString& line : memo->toPlainText().split(u'\n'))
            EXPECT_LE(metrics.horizontalAdvance(line) + margins, memo->viewport()->width())
                << line.toStdString();
        if (window == Form3) {
            // No line wraps once the check above holds, so the block count is the number of rows
            // to be seen.
            EXPECT_LE(memo->blockCount() * metrics.lineSpacing() + margins,
                      memo->viewport()->height());
        }
    }
}

TEST_F(Look, TheFontHasEveryLetterOfTheTexts) {
    showAll();
    for (QWidget* window : windows())
        for (const QWidget* widget : controlsOf<QWidget>(window)) {
            // Other kinds of widget leave the text empty, but their font family is still checked
            // below.
            QString text;
            if (auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
            if (auto* button = qobject_cast<const QPushButton*>(widget)) text = button->text();
            if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
                text = memo->toPlainText();
            const QFontMetrics metrics(widget->font());
            // Going by code points keeps a surrogate pair together as one letter. A newline has no
            // glyph to look for.
            for (const char32_t letter : text.toUcs4()) {
                if (letter == U'\n') continue;
                EXPECT_TRUE(metrics.inFontUcs4(letter))
                    << name(widget) << " U+" << std::hex << static_cast<unsigned>(letter);
            }
            // QFontInfo tells which font was really matched, so a silent substitute for the
            // requested family fails here.
            EXPECT_EQ(QFontInfo(widget->font()).family(), QStringLiteral("PT Sans"))
                << name(widget);
        }
}

TEST_F(Look, WindowsUseTheButtonFaceColour) {
    showAll();
    for (QWidget* window : windows()) {
        const QImage picture = window->grab().toImage();
        // A point of each window that no control covers.
        const QPoint background = window == Form2 ? QPoint(4, 4) : QPoint(3, window->height() - 3);
        EXPECT_EQ(picture.pixelColor(background), window->palette().color(QPalette::Button))
            << window->objectName().toStdString();
    }
}
