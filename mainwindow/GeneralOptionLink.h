#pragma once
// What the general options dialog needs of the main window: the state of the
// main port, pushing the vuz switch and the pause to it at once, the port
// description on the recording page and the language menu.
#include "app/GeneralOptionForm.h"

class TMainForm;

class CGeneralOptionLink : public GeneralOptionHost {
public:
    explicit CGeneralOptionLink(TMainForm& mainForm) : mainForm_(mainForm) {}

    bool MainPortConnected() const override;
    void SetMainPortTrafficVuz(bool on) override;
    void SetMainPortDelayIfNoReceive(int milliseconds) override;
    void ShowComPortString(const std::string& text) override;
    void ApplyLanguageItem(QObject* menuItem) override;

private:
    TMainForm& mainForm_;
};
