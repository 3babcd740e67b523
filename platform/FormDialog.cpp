#include "platform/FormDialog.h"

#include <QKeyEvent>
#include <QPushButton>

void ShowActive(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void NoAutomaticDefaults(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

TFormDialog::TFormDialog(QWidget* owner, Qt::WindowFlags flags) : QDialog(owner, flags) {}

void TFormDialog::showEvent(QShowEvent* event)
{
    // Before QDialog looks for a button to make its default (after the show
    // event): with no automatic default there is none to find.
    NoAutomaticDefaults(this);
    QDialog::showEvent(event);
}

void TFormDialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A button with the focus answers Enter as it answers the space key.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
