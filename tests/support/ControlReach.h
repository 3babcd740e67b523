#pragma once
// Whether every control a user sees can be reached: a visible control whose
// rectangle reaches outside its parent's is cut off by the parent, and the
// part outside can be neither seen nor clicked.
#include <string>
#include <vector>

class QWidget;

// One line per visible control below root that lies partly or wholly
// outside its parent. The contents of scroll areas are left out: the user
// scrolls to them. Empty when everything lies inside.
std::vector<std::string> ControlsOutside(const QWidget* root);
