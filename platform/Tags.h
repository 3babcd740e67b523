#pragma once
// The text id a control carries (its "tag") and the walk over a form's
// controls. Forms set the id of a control's caption or item list when they
// build it; relabelling after a change of language walks the form and looks
// every tagged control's text up again. A tag of 0 means "not relabelled".
#include <functional>

class QObject;
class QWidget;

// Text id of a widget, menu, menu action or any other object; 0 when none was set.
int GetTag(const QObject* control);
void SetTag(QObject* control, int textId);

// Visits every widget and menu action below the form, depth first, each
// parent before its children, siblings in the order they became children of
// their parent (the order a form creates them in, when each control is created
// with its parent). Controls inside group boxes, panels, pages of page
// controls, menu bars, menus and popup menus are included; a menu that has no
// parent of its own is walked where its action sits. The form itself is not
// visited. Objects that are neither widgets nor actions (timers, layouts) are
// passed over with their children. Raising a widget (QWidget::raise) moves it
// behind its siblings; pages of page controls are walked in page order.
void WalkControls(QWidget* form, const std::function<void(QObject*)>& visit);
