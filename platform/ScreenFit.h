#pragma once
// Windows open inside the area of their screen that the desktop's panels
// leave free. A window keeps the size and place its form gives it where
// they fit; a window placed partly off that area moves into it, and a side
// longer than the area shrinks to the area (never below the window's least
// size). Small screens, laptops and a scaled desktop so never hide a
// window's buttons below or beside the screen's edge.
//
// On several monitors a window opens on the monitor of the window it belongs
// to (its owner), centred on it, at every showing: never on the monitor under
// the pointer, nor in a corner of the owner's monitor.
#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QApplication;
class QWidget;

// The client rectangle of a window of rectangle window and frame margins
// frame fitted into area, with at least the size least.
QRect FitIntoArea(const QRect& window, const QMargins& frame, const QRect& area, const QSize& least = QSize());

// Fits window (a top-level widget) into the available area of its screen.
void FitOnScreen(QWidget* window);

// The window that window belongs to: the window of its parent; a window
// made without a parent (the forms made at start-up, the prompt box, a box
// asked while no window of the program was active) belongs to the main
// window. The main window belongs to none.
const QWidget* OwnerOf(const QWidget* window, const QWidget* mainWindow);

// Places window (a top-level widget about to show) by owner: centred on the
// owner and fitted into the free area of the owner's monitor. A window the
// program put at a place of its own (the prompt box's first place) keeps
// that place, carried over to the owner's monitor. Without an owner on the
// screen the window is only fitted into its own screen.
void PlaceByOwner(QWidget* window, const QWidget* owner);

// Places every window of the application by its owner and fits it into its
// screen each time the program shows it: the main window, the dialogs and
// the prompt box. mainWindow names the program's main window, the owner of
// the windows made without a parent.
void FitWindowsOnScreen(QApplication* application, std::function<const QWidget*()> mainWindow);
