#include "platform/Tags.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

namespace {

// Dynamic property holding the text id; any QObject can carry it.
constexpr const char* kTagProperty = "kelmoTag";

bool IsControl(const QObject* object)
{
    return object->isWidgetType() || qobject_cast<const QAction*>(object);
}

bool Below(const QObject* object, const QObject* root)
{
    for (const QObject* p = object ? object->parent() : nullptr; p; p = p->parent()) {
        if (p == root)
            return true;
    }
    return false;
}

class ControlWalk {
public:
    ControlWalk(QWidget* root, const std::function<void(QObject*)>& visit) : root_(root), visit_(visit) {}

    void Children(const QObject* parent)
    {
        // A copy: a visitor may create or destroy objects under the parent.
        QObjectList children = parent->children();
        // Showing a page raises it, which moves it to the end of its parent's
        // children; the pages of a page control go in page order instead.
        if (auto* stack = qobject_cast<const QStackedWidget*>(parent)) {
            QObjectList pages;
            for (int i = 0; i < stack->count(); ++i)
                pages.append(stack->widget(i));
            for (QObject* child : children) {
                if (!pages.contains(child))
                    pages.append(child);
            }
            children = pages;
        }
        for (QObject* child : children) {
            if (IsControl(child))
                Visit(child);
        }
        // Actions a menu or menu bar shows but the form does not own (a menu
        // created without a parent, an action without one) are walked where
        // they are shown, so their items are not lost.
        if (parent->isWidgetType()) {
            const QList<QAction*> actions = static_cast<const QWidget*>(parent)->actions();
            for (QAction* action : actions) {
                if (!Below(action, root_))
                    Visit(action);
            }
        }
    }

private:
    void Visit(QObject* object)
    {
        if (seen_.contains(object))
            return;
        seen_.insert(object);
        visit_(object);
        Children(object);
        if (auto* action = qobject_cast<QAction*>(object)) {
            QMenu* menu = action->menu<QMenu*>();
            if (menu && !Below(menu, root_))
                Visit(menu);
        }
    }

    QWidget* root_;
    const std::function<void(QObject*)>& visit_;
    QSet<QObject*> seen_;
};

} // namespace

int GetTag(const QObject* control)
{
    if (!control)
        return 0;
    return control->property(kTagProperty).toInt();
}

void SetTag(QObject* control, int textId)
{
    if (control)
        control->setProperty(kTagProperty, textId);
}

void WalkControls(QWidget* form, const std::function<void(QObject*)>& visit)
{
    if (!form)
        return;
    ControlWalk walk(form, visit);
    walk.Children(form);
}
