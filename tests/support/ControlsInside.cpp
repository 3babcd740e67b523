/*
 * Walks the visible widgets below root and writes a line for each named one whose rectangle leaves
 * its parent's. Each widget is compared with its parent as it is entered, so root is checked too
 * when it has a parent.
 */
#include "tests/support/ControlsInside.h"

#include <QAbstractScrollArea>
#include <QWidget>

namespace {

std::string Name(const QWidget* widget)
{
    const std::string name = widget->objectName().toStdString();
    return name.empty() ? widget->metaObject()->className() : name;
}

std::string Rect(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x"
           + std::to_string(rect.height());
}

// Scrolled content sits two levels down: its parent is the viewport and its grandparent the scroll
// area. Comparing with viewport() keeps the area's other children out of the exemption.
bool IsScrolledContent(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    const auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

void Walk(const QWidget* widget, std::vector<std::string>& out)
{
    if (!widget->isVisible())
        return;
    const QString name = widget->objectName();
    const QWidget* parent = widget->parentWidget();
    if (parent && !name.isEmpty() && !name.startsWith("qt_") && !IsScrolledContent(widget)
        && !parent->rect().contains(widget->geometry()))
        out.push_back(Name(widget) + " at " + Rect(widget->geometry()) + " reaches outside " + Name(parent) + " ("
                      + Rect(parent->rect()) + ")");
    // An unnamed widget is not reported, but its children are still walked. Windows are skipped
    // because their geometry is not relative to the parent.
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            Walk(static_cast<const QWidget*>(child), out);
}

} // namespace

std::vector<std::string> ControlsOutsideTheirParents(const QWidget* root)
{
    std::vector<std::string> out;
    if (root)
        Walk(root, out);
    return out;
}
