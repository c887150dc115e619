#pragma once

#include <QString>
#include <QWidget>

// A line that a screen reader says the moment it is given, and that nobody sees: a widget in
// the role of a notification, of no size. Qt 6.4 has no event that only announces, and its
// bridge to AT-SPI sends a changed name or description without the new text, which Orca 43
// cannot speak; a notification Orca speaks when it is shown, reading its name then.
class Announcement : public QWidget {
    Q_OBJECT
public:
    explicit Announcement(QWidget& parent);

    // Shown again each time, so that the same text twice is said twice.
    void announce(const QString& text);
};

// Gives announcements the role of a notification. Installed before the first window is made,
// so that no announcement keeps Qt's interface from an earlier query.
void installAnnouncementAccessibility();
