#pragma once
// Labels placed at a point (in no layout) that take the size of every
// caption SetCaption (platform/WidgetText.h) gives them, also when a form
// is relabelled after a language switch.
class QObject;

// Marks label (a QLabel; anything else is left alone) and sizes it to its
// caption now.
void SetAutoSize(QObject* label);
