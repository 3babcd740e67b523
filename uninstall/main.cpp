/*
 * Loads the system's format settings first, then creates the uninstaller's one form inside the
 * application's run.
 */
#include "platform/Application.h"
#include "platform/Locale.h"
#include "uninstall/UninstallForm.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    LoadSystemFormatSettings();
    return application.Execute([] {
        TUninstallForm* form = nullptr;
        Application->CreateForm(form);
    });
}
