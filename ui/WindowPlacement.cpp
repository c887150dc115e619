#include "ui/WindowPlacement.h"

#include <QRect>
#include <QString>
#include <QWidget>

void centreOnFirstShow(QWidget& window, const QRect& area) {
    // A window that has been placed once carries WA_Moved, which also keeps QDialog from
    // centring it again on every show.
    if (window.testAttribute(Qt::WA_Moved)) return;
    centreOver(window, area);
}

void centreOver(QWidget& window, const QRect& area) {
    QRect frame(QPoint(0, 0), window.frameGeometry().size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

bool compositorPlacesWindows(const QString& platformName) {
    return platformName.startsWith(QLatin1String("wayland"));
}
