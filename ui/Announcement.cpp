#include "ui/Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* announcementInterface(const QString& className, QObject* object) {
    if (className != QLatin1String(Announcement::staticMetaObject.className())) return nullptr;
    auto* widget = qobject_cast<Announcement*>(object);
    return widget != nullptr ? new QAccessibleWidget(widget, QAccessible::Notification) : nullptr;
}

}  // namespace

Announcement::Announcement(QWidget& parent) : QWidget(&parent) {
    // Nothing to paint, nothing to click, and nothing for a screen reader's review of the
    // screen, which passes over what has no size.
    setGeometry(0, 0, 0, 0);
    hide();  // until the first announcement
}

void Announcement::announce(const QString& text) {
    hide();
    setAccessibleName(text);
    show();
}

void installAnnouncementAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(announcementInterface);
        return true;
    }();
    (void)installed;
}
