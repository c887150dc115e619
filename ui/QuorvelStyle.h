#pragma once

#include <QProxyStyle>

// The toolkit's style with the group box of the program's layouts: the layouts place a group
// box's first controls 16 pixels below its top, where the frame runs through the middle of the
// title, so the etched frame (two lines, mid and light) starts at half the title's height, and
// the title stands 6 pixels in from the left with 2 pixels of room on either side, on the
// window's own colour. A style rather than a style sheet: an application-wide sheet would put
// every widget of the four windows through the style sheet machinery at start-up.
class QuorvelStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};
