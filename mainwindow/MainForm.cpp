#include "mainwindow/MainForm.h"

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle("KelmoTools");
    resize(1024, 700);
}
