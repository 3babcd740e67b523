/*
 * An event filter turns a widget's resizes into direct layout calls, made before the widget itself
 * handles the event.
 */
#include "platform/ResizeFollower.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

class ResizeFollower : public QObject {
public:
    ResizeFollower(QWidget* widget, std::function<void()> layout) : QObject(widget), layout_(std::move(layout))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent() && !laying_) {
            // Resizing the widget inside layout_ can re-enter this filter at once; the flag stops
            // that recursion.
            laying_ = true;
            layout_();
            laying_ = false;
        }
        // The base returns false, so the widget still gets its event.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> layout_;
    bool laying_ = false;
};

} // namespace

QObject* FollowResize(QWidget* widget, std::function<void()> layout)
{
    return new ResizeFollower(widget, std::move(layout));
}
