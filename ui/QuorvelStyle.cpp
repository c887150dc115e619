/*
 * Gives group boxes without a check box their own geometry and an etched frame; everything else
 * goes to the base style. subControlRect places the frame, the contents and the title, and
 * drawComplexControl asks it for the same rectangles, so layout and painting agree. Both methods
 * test for the same boxes: changing one test alone would draw a frame where the layout doesn't
 * expect it.
 */
#include "ui/QuorvelStyle.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace {

constexpr int kFrameTop = 6;      // half the title's height
constexpr int kTitleLeft = 6;     // from the group box's left edge
constexpr int kTitlePadding = 2;  // on either side of the title's text
constexpr int kFrameWidth = 2;

}  // namespace

QRect QuorvelStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl subControl, const QWidget* widget) const {
    // The cast gives null when the option is not a group box's.
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || (box->subControls & SC_GroupBoxCheckBox))
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // A box 100 by 80 at the origin has its frame from y 6 to 79, and its contents from (2, 8) to
    // (97, 77).
    const QRect frame = box->rect.adjusted(0, kFrameTop, 0, 0);
    switch (subControl) {
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents:
            return frame.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
        case SC_GroupBoxLabel: {
            // Room for the text and one space, as the toolkit measures a title.
            const int textWidth =
                box->fontMetrics.size(Qt::TextShowMnemonic, box->text + u' ').width();
            // A text measured at 40 pixels gives a title 44 wide, the text starting 8 pixels from
            // the box's left edge.
            return QRect(box->rect.left() + kTitleLeft, box->rect.top(),
                         textWidth + 2 * kTitlePadding, box->fontMetrics.height());
        }
        default:
            return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void QuorvelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || (box->subControls & SC_GroupBoxCheckBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    const QRect title = subControlRect(control, option, SC_GroupBoxLabel, widget);
    // QRect's right and bottom are the last pixels inside it, so lines drawn on them stay within
    // the box.
    const int left = frame.left(), top = frame.top(), right = frame.right(),
              bottom = frame.bottom();
    const QColor mid = box->palette.color(QPalette::Mid);
    const QColor light = box->palette.color(QPalette::Light);

    painter->save();
    // Leaves a gap in the frame where the title goes, so the title needs no background of its own.
    if (!box->text.isEmpty()) painter->setClipRegion(QRegion(box->rect).subtracted(title));
    painter->setPen(mid);  // the outer line, lit from the bottom right
    painter->drawLine(left, top, right, top);
    painter->drawLine(left, top, left, bottom);
    painter->setPen(light);
    // The second colour starts one pixel in, here and in the inner line, so the top right and
    // bottom left corners keep the first colour.
    painter->drawLine(left + 1, bottom, right, bottom);
    painter->drawLine(right, top + 1, right, bottom);
    painter->drawLine(left + 1, top + 1, right - 1, top + 1);  // the inner line, the other way
    painter->drawLine(left + 1, top + 1, left + 1, bottom - 1);
    painter->setPen(mid);
    painter->drawLine(left + 2, bottom - 1, right - 1, bottom - 1);
    painter->drawLine(right - 1, top + 2, right - 1, bottom - 1);
    // Drops the clip before the title is drawn, since it shuts out the title's own rectangle.
    painter->restore();

    if (!box->text.isEmpty())
        proxy()->drawItemText(painter, title.adjusted(kTitlePadding, 0, -kTitlePadding, 0),
                              Qt::AlignCenter | Qt::TextShowMnemonic, box->palette,
                              box->state & State_Enabled, box->text, QPalette::WindowText);
}
