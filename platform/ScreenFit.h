#pragma once
// Windows open inside the area of their screen that the desktop's panels
// leave free. A window keeps the size and place its form gives it where
// they fit; a window placed partly off that area moves into it, and a side
// longer than the area shrinks to the area (never below the window's least
// size). Small screens, laptops and a scaled desktop so never hide a
// window's buttons below or beside the screen's edge.
#include <QMargins>
#include <QRect>
#include <QSize>

class QApplication;
class QWidget;

// The client rectangle of a window of rectangle window and frame margins
// frame fitted into area, with at least the size least.
QRect FitIntoArea(const QRect& window, const QMargins& frame, const QRect& area, const QSize& least = QSize());

// Fits window (a top-level widget) into the available area of its screen.
void FitOnScreen(QWidget* window);

// Fits every window of the application into its screen each time the
// program shows it: the main window, the dialogs and the prompt box.
void FitWindowsOnScreen(QApplication* application);
