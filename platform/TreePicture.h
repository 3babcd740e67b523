#pragma once
// The pictures of tree nodes, drawn by the program itself: a framed square in
// a colour, and the style's standard pictures of a folder, a file and a
// computer.
#include <QColor>
#include <QIcon>

enum class StandardPicture { Folder, OpenFolder, File, Computer, Drive };

// 16 x 16 pixels: a black frame filled with colour.
QIcon SquarePicture(const QColor& colour);
QIcon StandardTreePicture(StandardPicture picture);
