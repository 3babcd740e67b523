#include "device/TerminalForm.h"

TTerminalForm* TerminalForm = nullptr;

TTerminalForm::TTerminalForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("TerminalForm");
}

TTerminalForm::~TTerminalForm()
{
    if (TerminalForm == this)
        TerminalForm = nullptr;
}
