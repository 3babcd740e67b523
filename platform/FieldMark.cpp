#include "platform/FieldMark.h"

#include <QComboBox>
#include <QPalette>

namespace {

constexpr const char* FieldMarkProperty = "kelmoFieldMark";

bool DrawnAsButton(const QWidget* control)
{
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo && !combo->isEditable();
}

} // namespace

void MarkField(QWidget* control, bool red)
{
    if (!control)
        return;
    control->setProperty(FieldMarkProperty, red);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, red ? QColor(Qt::red) : QColor(Qt::white));
    control->setPalette(palette);
    // Styles draw a button face from their own gradients and ignore its
    // palette colour; a style sheet paints it. Unmarked, it looks like every
    // other combo box again.
    if (DrawnAsButton(control))
        control->setStyleSheet(red ? QStringLiteral("QComboBox { background-color: red; border: 1px solid black; }") : QString());
}

bool IsFieldMarked(const QWidget* control)
{
    return control && control->property(FieldMarkProperty).toBool();
}
