/*
 * Collects one line for each visible control that sticks out of its parent, by walking the widget
 * tree depth first from root and adding to one shared list. A parent checks its children before
 * going into them, so root itself is not measured. A null root gives an empty list.
 */
#include "tests/support/ControlReach.h"

#include <QAbstractScrollArea>
#include <QWidget>

namespace {

std::string Name(const QWidget* widget)
{
    const std::string name = widget->objectName().toStdString();
    return name.empty() ? widget->metaObject()->className() : name;
}

std::string Text(const QRect& rect)
{
    return "(" + std::to_string(rect.left()) + "," + std::to_string(rect.top()) + " " + std::to_string(rect.width())
        + "x" + std::to_string(rect.height()) + ")";
}

void Walk(const QWidget* widget, std::vector<std::string>& out)
{
    if (!widget->isVisible())
        return;
    // What a scroll area shows in its viewport may be larger than the
    // viewport; its scroll bars bring every part in.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) {
        // The viewport is passed over, so only the area's own helpers, such as its scroll bars,
        // are walked.
        for (const QObject* child : widget->children())
            if (child->isWidgetType() && child != area->viewport() && !static_cast<const QWidget*>(child)->isWindow())
                Walk(static_cast<const QWidget*>(child), out);
        return;
    }
    for (const QObject* child : widget->children()) {
        if (!child->isWidgetType())
            continue;
        const auto* control = static_cast<const QWidget*>(child);
        if (control->isWindow() || !control->isVisible())
            continue;
        // geometry() is in the parent's coordinates, where rect() starts at 0,0. In a parent 100
        // wide, a control at 90 with width 20 ends at 109, past 99, and is listed.
        const QRect shown = control->geometry();
        if (!shown.isEmpty() && !widget->rect().contains(shown))
            out.push_back(Name(control) + " " + Text(shown) + " lies outside " + Name(widget) + " "
                          + Text(widget->rect()));
        Walk(control, out);
    }
}

} // namespace

std::vector<std::string> ControlsOutside(const QWidget* root)
{
    std::vector<std::string> out;
    if (root)
        Walk(root, out);
    return out;
}
