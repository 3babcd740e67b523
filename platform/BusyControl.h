#pragma once
// A button that greys itself while the work its own click started runs.
class QWidget;

// Greys control. When it held the focus of its window, the focus rests on no
// other control meanwhile (Qt would hand it on to a neighbour) and comes back
// to control once control is enabled again, unless the user has moved the
// focus meanwhile. A key meant for the control (Space to resume what it
// paused) so never lands on a neighbour the user did not choose.
void GreyWhileBusy(QWidget* control);
