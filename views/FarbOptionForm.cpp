#include "views/FarbOptionForm.h"

TFarbOptionForm* FarbOptionForm = nullptr;

TFarbOptionForm::TFarbOptionForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("FarbOptionForm");
}
