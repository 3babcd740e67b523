#pragma once
// The keyboard's place on controls that draw their own picture (a sheet, a
// placement image, a colour bar, an OpenGL panel): the focus shown as one
// dotted frame in the highlight colour, and a canvas widget that takes the
// focus and hands its keys on.
#include <QWidget>

#include <functional>

class QPainter;
class QRect;

// Draws the focus frame just inside area (widget coordinates of widget).
void PaintFocusFrame(QPainter& painter, const QWidget& widget, const QRect& area);

// A widget that shows a picture drawn elsewhere and takes the keyboard: it
// takes the focus by Tab or a click, shows it by the focus frame along the
// part of it in sight (call PaintFocus at the end of a paint), and hands its
// keys to OnKey; a key OnKey leaves goes on to the parent.
class TKeyCanvas : public QWidget {
public:
    explicit TKeyCanvas(QWidget* parent = nullptr);

    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKey;

protected:
    void PaintFocus(QPainter& painter);
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
