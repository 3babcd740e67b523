#include "mainwindow/MainForm.h"
#include "platform/Locale.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    LoadSystemFormatSettings();
    TMainForm mainForm;
    mainForm.show();
    return application.exec();
}
