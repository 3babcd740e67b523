/*
 * Draws the dotted focus frame and passes key presses to OnKey. Each focus change schedules a
 * repaint, so a paint that ends with PaintFocus adds or drops the frame.
 */
#include "platform/KeyCanvas.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

void PaintFocusFrame(QPainter& painter, const QWidget& widget, const QRect& area)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(widget.palette().color(QPalette::Highlight), 2, Qt::DotLine));
    // The two-pixel pen straddles the outline, so the rectangle is inset: for a 100-wide area,
    // columns 0 to 99 hold the whole stroke.
    painter.drawRect(area.adjusted(1, 1, -2, -2));
    painter.restore();
}

TKeyCanvas::TKeyCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TKeyCanvas::PaintFocus(QPainter& painter)
{
    if (hasFocus())
        PaintFocusFrame(painter, *this, visibleRegion().boundingRect());
}

void TKeyCanvas::keyPressEvent(QKeyEvent* event)
{
    if (OnKey && OnKey(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TKeyCanvas::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TKeyCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
