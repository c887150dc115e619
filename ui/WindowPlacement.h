#pragma once

class QRect;
class QWidget;

// The first time a window is shown it is centred over an area (the desktop, or the main
// window); from then on it reopens wherever it was last, moved by the user or not. Call it from
// the window's show event, before the window reaches the screen.
void centreOnFirstShow(QWidget& window, const QRect& area);
