#pragma once
// The callback the 3D view calls after its own menu closed: the views part
// brings the 3D sheet's export button into line with the view's modes.
// False without a 3D view.
bool On3DViewChanged();
