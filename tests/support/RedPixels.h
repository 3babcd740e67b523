#pragma once
// What a user sees of a red mark: the pixels of a control, as it is drawn,
// that are clearly red.
class QWidget;

int RedPixels(QWidget* control);
