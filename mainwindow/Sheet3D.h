#pragma once
// The main window's side of the 3D view: the handlers of its sheet and the
// callback the view calls after its own menu closed.

// Brings the 3D sheet's export button into line with the view's modes:
// exporting is possible while the view neither animates nor zooms or spreads
// its layers. False without a 3D view.
bool On3DViewChanged();
