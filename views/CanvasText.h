#pragma once
// Text on a canvas the way the painting code places it: the top left corner
// of the text at (x, y), in the pen's colour, on the background colour when
// one is given (else transparent).
#include <string>

class QColor;
class QPainter;

void CanvasTextOut(QPainter& canvas, int x, int y, const std::string& text, const QColor* background = nullptr);
