#include "app/Localise.h"

#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/RadioGroup.h"
#include "platform/StringList.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <vector>

namespace {

struct Relabel {
    const TextProvider& Texts;
    std::string* Error;

    bool Fail(int id, const std::string& text, const char* why) const
    {
        if (Error)
            *Error = "text " + std::to_string(id) + " \"" + text + "\": " + why;
        return false;
    }

    // Radio group: caption, then the group's items in order. The group keeps
    // its number of items and its selection.
    bool RadioGroup(TRadioGroup* group, int id, const std::string& text) const
    {
        TStringList list;
        SplitString(text, '#', list);
        if (list.Count() - 1 > group->Count())
            return Fail(id, text, "more items than the radio group holds");
        if (list.Count() > 0)
            SetCaption(group, list[0]);
        for (int j = 1; j < list.Count(); ++j)
            group->SetItemText(j - 1, list[j]);
        return true;
    }

    bool ComboBox(QComboBox* box, int id, const std::string& text) const
    {
        const int selected = box->currentIndex();
        // A value typed into an editable box (one that is not the selected
        // item's text) is the user's, not a label: it stays.
        const QString typed = box->currentText();
        const bool keepTyped = box->isEditable() && (selected < 0 || typed != box->itemText(selected));
        TStringList list;
        SplitString(text, '#', list);
        if (list.Count() == box->count() && list.Count() > 0) {
            for (int k = 0; k < list.Count(); ++k)
                SetItemText(box, k, list[k]);
            Select(box, selected);
            if (keepTyped)
                box->setEditText(typed);
            return true;
        }
        if (list.Count() == 2 * box->count()) {
            // Every value is checked before the box is touched, so that a
            // list that does not fit leaves the box as it was.
            std::vector<int> values(list.Count() / 2);
            for (int m = 0; m < static_cast<int>(values.size()); ++m)
                if (!TryStrToInt(list[2 * m + 1], values[m]))
                    return Fail(id, text, "a value of the item/value list is no integer");
            box->clear();
            for (int m = 0; m < static_cast<int>(values.size()); ++m)
                AddItem(box, list[2 * m], values[m]);
            Select(box, selected);
            if (keepTyped)
                box->setEditText(typed);
        }
        return true;
    }

    static void Select(QComboBox* box, int index)
    {
        box->setCurrentIndex(index < box->count() ? index : -1);
        if (box->isEditable() && index >= 0 && index < box->count())
            box->setEditText(box->itemText(index));
    }

    static bool IsPage(const QWidget* widget)
    {
        const QWidget* stack = widget->parentWidget();
        if (!qobject_cast<const QStackedWidget*>(stack))
            return false;
        const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget());
        return tabs && tabs->indexOf(const_cast<QWidget*>(widget)) >= 0;
    }

    // A panel: a frame that is neither a label nor a scrolling view (memo,
    // grid, tree), nor the stack inside a page control.
    static bool IsPanel(const QWidget* widget)
    {
        return qobject_cast<const QFrame*>(widget) && !qobject_cast<const QLabel*>(widget)
            && !qobject_cast<const QAbstractScrollArea*>(widget)
            && !qobject_cast<const QStackedWidget*>(widget);
    }

    // Applies the rule of the control's kind. Menus count only when the
    // whole form is relabelled, not inside a group box.
    bool Apply(QObject* control, bool withMenus) const
    {
        const int id = GetTag(control);
        if (id == 0)
            return true;
        if (qobject_cast<QAction*>(control) || qobject_cast<QMenu*>(control)) {
            if (withMenus)
                SetCaption(control, Texts.GetText(id, 0));
            return true;
        }
        if (!control->isWidgetType())
            return true;
        auto* widget = static_cast<QWidget*>(control);
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget)
            || qobject_cast<QPushButton*>(widget) || IsPanel(widget)) {
            SetCaption(widget, Texts.GetText(id, 0));
            return true;
        }
        if (auto* group = qobject_cast<TRadioGroup*>(widget))
            return RadioGroup(group, id, Texts.GetText(id, 0));
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return ComboBox(box, id, Texts.GetText(id, 0));
        // A group box's inner controls are reached by the walk itself, so
        // its caption is all that is left to set here.
        if (qobject_cast<QGroupBox*>(widget) || IsPage(widget) || qobject_cast<QToolButton*>(widget)
            || qobject_cast<QRadioButton*>(widget))
            SetCaption(widget, Texts.GetText(id, 0));
        return true;
    }

    bool Walk(QWidget* root, bool withMenus) const
    {
        bool ok = true;
        WalkControls(root, [&](QObject* control) {
            if (ok)
                ok = Apply(control, withMenus);
        });
        return ok;
    }
};

} // namespace

bool LocaliseControls(QObject* root, const TextProvider& texts, std::string* error)
{
    if (!root)
        return true;
    const Relabel relabel{texts, error};
    if (root->isWidgetType() && GetTag(root) != 0)
        SetCaption(root, texts.GetText(GetTag(root), 0));
    if (!root->isWidgetType())
        return true;
    return relabel.Walk(static_cast<QWidget*>(root), true);
}

bool LocaliseChildren(QGroupBox* box, const TextProvider& texts, std::string* error)
{
    if (!box)
        return true;
    if (GetTag(box) != 0)
        SetCaption(box, texts.GetText(GetTag(box), 0));
    const Relabel relabel{texts, error};
    return relabel.Walk(box, false);
}
