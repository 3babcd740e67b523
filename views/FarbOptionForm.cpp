#include "views/FarbOptionForm.h"

TFarbOptionForm* FarbOptionForm = nullptr;

TFarbOptionForm::TFarbOptionForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("FarbOptionForm");
}

TFarbOptionForm::~TFarbOptionForm()
{
    if (FarbOptionForm == this)
        FarbOptionForm = nullptr;
}
