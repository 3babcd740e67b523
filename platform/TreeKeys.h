#pragma once
// The keyboard's road through a tree whose commands were made for the
// mouse: the node the arrow keys (or typed letters) make the current one is
// taken as a left click on it would be taken, so that the program's
// selection is the one the user sees; Enter does what a double click does;
// the menu key (or Shift+F10) does what a right click does. Each handler
// gets the middle of the current node in the tree's viewport, where the
// mouse would have pressed.
#include <QPoint>

#include <functional>

class QTreeWidget;

struct TreeKeyHandlers {
    std::function<void(QPoint)> Moved;
    std::function<void(QPoint)> Enter;
    std::function<void(QPoint)> Menu;
};

// Installs the handlers on tree for as long as it lives. A handler left
// empty leaves its key to the tree.
void FollowTreeKeys(QTreeWidget* tree, TreeKeyHandlers handlers);
