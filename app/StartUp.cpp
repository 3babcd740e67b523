#include "app/StartUp.h"

#include "app/SplashScreen.h"
#include "modules/CControlBoxForm.h"
#include "modules/ErrorTexts.h"
#include "platform/Application.h"
#include "platform/Errors.h"

int RunStartUp(const std::vector<std::function<void()>>& createForms)
{
    return Application->Execute([&] {
        ShowSplashScreen();
        // The main window's constructor may already ask questions (the
        // first run), so the prompt box comes first.
        if (!CreateControlBox())
            throw Exception(GetErrorText("TControlBox: ", 65535));
        for (const auto& createForm : createForms)
            createForm();
        Application->ProcessMessages();
    });
}
