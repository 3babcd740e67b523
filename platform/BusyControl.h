#pragma once
// Controls under the user's hand: greyed, enabled again and built anew
// without handing the focus to a neighbour the user did not choose, and
// without taking away a widget while an event is delivered to it.
#include <functional>

class QObject;
class QWidget;

// Greys control. When it held the focus of its window, the focus rests on no
// other control meanwhile (Qt would hand it on to a neighbour, which may be a
// button that acts on a device) and comes back to control once control is
// enabled again, unless the user has moved the focus meanwhile. A key meant
// for the control (Space to resume what it paused, to add the next probe) so
// never lands on a neighbour the user did not choose.
void GreyWhileBusy(QWidget* control);

// Enables control, or greys it as GreyWhileBusy does: the one way for a
// handler to set the state of a control that may hold the focus.
void SetControlEnabled(QWidget* control, bool enabled);

// Runs action once the event being delivered now is done, never inside it:
// a handler that destroys or rebuilds widgets (an editor's branch, a list of
// boxes) goes here when it runs inside a focus change, a key or a click,
// since the widget the event goes to, or the one taking the focus, may be
// among those it destroys. When the event is the press of a mouse button on
// a button (an entry ended by a click on "write"), action runs as that
// press's release comes to the button, before the button acts on it, so that
// the click does what it says with what action did. Else it runs from the
// event loop's next turn. Nothing runs when context is gone by then;
// action checks itself that what it acts on is still the one shown.
void AfterThisEvent(QObject* context, std::function<void()> action);
