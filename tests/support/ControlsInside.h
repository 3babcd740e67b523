#pragma once
// Whether every control a user sees can be reached without moving a
// splitter: each visible control's rectangle lies inside its parent's.
// Scrolled contents (the widget of a scroll area) may be larger than their
// viewport; the controls inside them are checked against that widget.
#include <string>
#include <vector>

class QWidget;

// One line per visible control below root that reaches outside its parent.
// Only named controls are checked (the forms name theirs; the inner parts
// of Qt's own controls have no names or "qt_" ones).
std::vector<std::string> ControlsOutsideTheirParents(const QWidget* root);
