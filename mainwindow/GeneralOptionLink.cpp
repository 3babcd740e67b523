/*
 * Each request looks up the port or recording page in the main window anew, so one that is null
 * makes a setter do nothing and the query answer false.
 */
#include "mainwindow/GeneralOptionLink.h"

#include "device/ComPortQEL2.h"
#include "mainwindow/MainForm.h"
#include "platform/WidgetText.h"
#include "recording/MonitorPart.h"

#include <QLabel>

#include <algorithm>

bool CGeneralOptionLink::MainPortConnected() const
{
    return mainForm_.MainPort && mainForm_.MainPort->Connected;
}

void CGeneralOptionLink::SetMainPortTrafficVuz(bool on)
{
    if (mainForm_.MainPort)
        mainForm_.MainPort->VuzOn = on;
}

void CGeneralOptionLink::SetMainPortDelayIfNoReceive(int milliseconds)
{
    // A negative pause is raised to zero: -5 reaches the port as 0.
    if (mainForm_.MainPort)
        mainForm_.MainPort->SetDelayIfNoReceive(std::max(milliseconds, 0));
}

void CGeneralOptionLink::ShowComPortString(const std::string& text)
{
    if (mainForm_.Monitor)
        mainForm_.Monitor->ShowPortText(text);
}

void CGeneralOptionLink::ApplyLanguageItem(QObject* menuItem)
{
    // The handler finds the language by this object's place in the settings' language list; an
    // unlisted object changes nothing.
    mainForm_.SpracheSubMenue_xClick(menuItem);
}
