#pragma once
// Fixed geometries do not follow their window: a page lays out its content
// itself whenever its own size changes. A page resized while hidden gets its
// resize when it is shown, so it is laid out before anything is drawn on it.
#include <functional>

class QObject;
class QWidget;

// Calls layout at every resize of widget. The follower is a child of widget
// and goes with it (deleting it earlier stops the calls); a layout that
// resizes widget again does not call itself.
QObject* FollowResize(QWidget* widget, std::function<void()> layout);
