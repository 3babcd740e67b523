#include "uninstall/UninstallForm.h"

TUninstallForm::TUninstallForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("MainForm");
    setWindowTitle("Quendra Uninstall V1.1");
    setFixedSize(435, 422);
}
