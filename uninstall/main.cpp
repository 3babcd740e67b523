#include "platform/Locale.h"
#include "uninstall/UninstallForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    LoadSystemFormatSettings();
    TUninstallForm form;
    form.show();
    return application.exec();
}
