#pragma once

class QRect;
class QString;
class QWidget;

// The first time a window is shown it is centred over an area (the desktop, or the main
// window); from then on it reopens wherever it was last, moved by the user or not. Call it from
// the window's show event, before the window reaches the screen. A Wayland compositor ignores
// the move and puts a dialog where it puts the dialogs of its parent.
void centreOnFirstShow(QWidget& window, const QRect& area);

// Centres the window over an area on every call, wherever it was before.
void centreOver(QWidget& window, const QRect& area);

// Whether the platform Qt runs on (QGuiApplication::platformName()) leaves the places of the
// windows to the compositor: Wayland's, where a client can neither know nor set where its
// windows are ("wayland", "wayland-egl", ...).
bool compositorPlacesWindows(const QString& platformName);
